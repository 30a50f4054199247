// How the desktop receiver reaches the radio and where it keeps the beacon: a Hamlib
// model on a port, or a rigctld daemon at a host and port; the beacon's target audio
// frequency and the deadband around it.
#pragma once

#include <QString>

struct SRadioSetup
{
    bool bDaemon = true; // rigctld, rather than a Hamlib model opened here
    int nModel = 1;      // Hamlib's model number (1: its dummy radio)
    QString port;        // the model's serial port or device; empty: Hamlib's default
    QString host = QStringLiteral("127.0.0.1");
    int nDaemonPort = 4532;
    double dTargetHz = 1600.0;
    double dDeadbandHz = 3.0;

    // "MODEL[:PORT]" or "HOST:PORT", as the radio control takes them.
    QString Address() const
    {
        if (bDaemon)
            return host + QLatin1Char(':') + QString::number(nDaemonPort);
        return port.isEmpty() ? QString::number(nModel)
                              : QString::number(nModel) + QLatin1Char(':') + port;
    }
    bool operator==(const SRadioSetup&) const = default;
};
