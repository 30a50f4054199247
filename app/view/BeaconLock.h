// Beacon lock in the window: keeps the radio tuned so that the beacon stays at its
// target audio frequency. Each second's measure goes through the frequency keeper (when
// and by how much to retune, decided here on the window's thread, cheaply); the retune
// itself goes to the radio's own thread. The state is told in words: "off", "radio not
// reachable: <reason>; next try at 12:03:20 UTC", "locked, last correction +37 Hz at
// 12:03:10 UTC; radio at 145.950037 MHz" only while the beacon is within the deadband,
// "correcting: beacon +20.0 Hz from 1600 Hz; ..." while it is beyond, and "waiting for
// the beacon to lock; ..." while no beacon is locked (also after a recording has ended),
// so that an old correction never reads as a lock that holds. Whatever the operator must
// know later (the radio lost or reached again, each retune) goes out as a notice too.
#pragma once

#include "FrequencyKeeper.h"
#include "RadioSetup.h"
#include "quadrel.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CRadioWorker;
class QThread;

class CBeaconLock : public QObject
{
    Q_OBJECT

public:
    explicit CBeaconLock(QObject* pParent = nullptr);
    // Lets the radio's thread finish its call under way, for a few seconds at most.
    ~CBeaconLock() override;

    void SetSetup(const SRadioSetup& setup);
    const SRadioSetup& Setup() const { return m_Setup; }
    // On: the radio is reached at once and kept on frequency from then on.
    void SetOn(bool bOn);
    bool IsOn() const { return m_bOn; }

    // What the receiver measured and does, for when the radio may move.
    void OnSecond(const RX_BEACON_TRACK& track);
    void OnReadingBlock(bool bReading) { m_bReadingBlock = bReading; }
    void OnBlockEnd() { m_pKeeper->OnBlockEnd(); }
    void OnCodedFrame() { m_pKeeper->OnCodedFrame(); }
    // The recording was played to its end: no beacon until the next reception.
    void OnReceptionEnd();

    const QString& StateText() const { return m_StateText; }
    int Corrections() const { return m_nCorrections; }
    double DialHz() const { return m_dDialHz; }

signals:
    void StateChanged(const QString& text);
    void TargetChanged(double dHz);
    // The radio took a correction of dAudioHz and is now at dDialHz.
    void Corrected(double dAudioHz, double dDialHz);
    // An event for the message list, in words.
    void Notice(const QString& text);

private:
    void NewKeeper();
    void SetState(const QString& text);
    // The state in words from what is known now.
    void ShowState();
    void OnReached(double dDialHz);
    void OnMoved(double dAudioHz, double dDialHz);
    void OnFailed(const QString& reason);
    void Retry();

    SRadioSetup m_Setup;
    bool m_bOn = false;
    bool m_bReadingBlock = false;
    double m_dLastSeconds = -1.0;
    std::unique_ptr<CFrequencyKeeper> m_pKeeper;
    QThread* m_pThread = nullptr;
    CRadioWorker* m_pWorker = nullptr; // lives on m_pThread
    int m_nCorrections = 0;
    bool m_bRadioAnswers = false;
    QString m_Failure; // why the radio was last not reached, while it is not
    QString m_NextTry; // "12:03:20 UTC", when the radio is tried again
    QTimer m_RetryTimer;
    bool m_bBeaconLocked = false;
    bool m_bBeaconSeen = false; // a second has come since the lock was turned on
    double m_dOffsetHz = 0.0;   // the beacon from its target, while locked
    QString m_LastCorrection;   // "last correction +37 Hz at 12:03:10 UTC", or empty
    double m_dDialHz = 0.0;
    QString m_StateText;
};
