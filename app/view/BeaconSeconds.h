// Takes the beacon's measure from the engine once a second: the engine measures at the end
// of each second of audio and its pass report (WM_RX_UPDATE) is when a new measure may be
// there. Each new second goes to the panel at once and to the lock one pass later, once the
// pass's own state, block and coded frame (which the engine reports after WM_RX_UPDATE)
// have reached the lock too: the lock must not move the radio while a block or a frame is
// read, and must see a frame's end before the next block starts, else it never moves.
#pragma once

#include "quadrel.h"

class CBeaconLock;
class CBeaconPanel;
class CReceiverSession;

class CBeaconSeconds
{
public:
    // The measures are read from session.
    CBeaconSeconds(CBeaconPanel& panel, CBeaconLock& lock, CReceiverSession& session)
        : m_Panel(panel), m_Lock(lock), m_Session(session)
    {
    }

    void OnEngineMessage(unsigned int nMessage, WPARAM wParam);
    // A measure, from the engine or elsewhere: to the panel now, to the lock at the next
    // pass report or at the end of the reception.
    void OnSecond(const RX_BEACON_TRACK& track);
    // Hands the lock the second held back, if any.
    void FlushPending();
    // A reception starts: its seconds are new whatever their clock says.
    void StartReception();
    // The reception has ended: the lock gets its last second and learns there is no beacon.
    void EndReception();

private:
    CBeaconPanel& m_Panel;
    CBeaconLock& m_Lock;
    CReceiverSession& m_Session;
    double m_dLastSeconds = -1.0;
    RX_BEACON_TRACK m_Pending{}; // the last second, not yet handed to the lock
    bool m_bPending = false;
};
