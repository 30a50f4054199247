// The radio's own thread: every Hamlib call (which can block for seconds on a radio that
// does not answer) runs here, never on the window's thread. The lock asks through queued
// calls and hears the outcome through signals.
#pragma once

#include "RigControl.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class CRadioWorker : public QObject
{
    Q_OBJECT

public:
    CRadioWorker();
    ~CRadioWorker() override;

public slots:
    // A new radio ("MODEL[:PORT]" or "HOST:PORT"); it is reached at once.
    void Configure(bool bDaemon, const QString& address);
    // Tries the configured radio again.
    void Reach();
    // Lets go of the radio.
    void Release();
    // Moves the beacon's audio down by dAudioHz (negative: up).
    void Move(double dAudioHz);

signals:
    // The radio answered, its dial at dDialHz.
    void Reached(double dDialHz);
    // The radio took a move of dAudioHz; its dial now at dDialHz.
    void Moved(double dAudioHz, double dDialHz);
    // The radio cannot be reached or retuned, in words.
    void Failed(const QString& reason);

private:
    double Now() const;

    std::unique_ptr<CRigControl> m_pRig;
    QElapsedTimer m_Clock; // the retries' clock
};
