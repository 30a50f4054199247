// Beacon lock in the window: keeps the radio tuned so that the beacon stays at its
// target audio frequency. Each second's measure goes through the frequency keeper (when
// and by how much to retune, decided here on the window's thread, cheaply); the retune
// itself goes to the radio's own thread. The state is told in words: "off", "radio not
// reachable: <reason>", "locked, last correction +37 Hz at 12:03:10; radio at 145.950037
// MHz", and "waiting for the beacon to lock; ..." while no beacon is locked (also after a
// recording has ended), so that an old correction never reads as a lock that holds.
#pragma once

#include "FrequencyKeeper.h"
#include "RadioSetup.h"
#include "quadrel.h"

#include <QObject>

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
    void OnReceptionEnd() { ShowBeaconLocked(false); }

    const QString& StateText() const { return m_StateText; }
    int Corrections() const { return m_nCorrections; }
    double DialHz() const { return m_dDialHz; }

signals:
    void StateChanged(const QString& text);
    void TargetChanged(double dHz);
    // The radio took a correction of dAudioHz and is now at dDialHz.
    void Corrected(double dAudioHz, double dDialHz);

private:
    void NewKeeper();
    void SetState(const QString& text);
    // While the radio answers: whether the beacon is locked now, and the last correction.
    void ShowBeaconLocked(bool bLocked);
    void OnReached(double dDialHz);
    void OnMoved(double dAudioHz, double dDialHz);
    void OnFailed(const QString& reason);

    SRadioSetup m_Setup;
    bool m_bOn = false;
    bool m_bReadingBlock = false;
    double m_dLastSeconds = -1.0;
    std::unique_ptr<CFrequencyKeeper> m_pKeeper;
    QThread* m_pThread = nullptr;
    CRadioWorker* m_pWorker = nullptr; // lives on m_pThread
    int m_nCorrections = 0;
    bool m_bRadioAnswers = false;
    bool m_bBeaconLocked = true; // until a second says otherwise
    QString m_LastCorrection;    // "last correction +37 Hz at 12:03:10", or empty
    double m_dDialHz = 0.0;
    QString m_StateText;
};
