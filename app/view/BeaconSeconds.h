// Takes the beacon's measure from the engine once a second: the engine measures at the end
// of each second of audio and its pass report (WM_RX_UPDATE) is when a new measure may be
// there. Each new second goes to the panel and the lock; the receiver's state, its blocks
// and its coded frames go to the lock, which must not move the radio while one is read.
#pragma once

#include "quadrel.h"

class CBeaconLock;
class CBeaconPanel;

class CBeaconSeconds
{
public:
    CBeaconSeconds(CBeaconPanel& panel, CBeaconLock& lock) : m_Panel(panel), m_Lock(lock) {}

    void OnEngineMessage(unsigned int nMessage, WPARAM wParam);
    // A measure, from the engine or elsewhere.
    void OnSecond(const RX_BEACON_TRACK& track);

private:
    CBeaconPanel& m_Panel;
    CBeaconLock& m_Lock;
    double m_dLastSeconds = -1.0;
};
