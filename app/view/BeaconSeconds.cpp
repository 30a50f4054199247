/*
 * Routes the engine's messages to the panel and the lock. A pass report first releases the second
 * held back, then reads the next one; status, block and coded-frame messages go straight to the
 * lock in between, so their order of arrival matters.
 */
#include "BeaconSeconds.h"

#include "BeaconLock.h"
#include "BeaconPanel.h"
#include "ReceiverSession.h"

void CBeaconSeconds::OnEngineMessage(unsigned int nMessage, WPARAM wParam)
{
    switch (nMessage)
    {
    case WM_RX_UPDATE:
    {
        // The previous pass's reports are all in by now.
        FlushPending();
        RX_BEACON_TRACK track{};
        if (m_Session.ReadTrack(&track) && track.dSeconds != m_dLastSeconds)
            OnSecond(track);
        break;
    }
    case WM_RX_STATUS:
        m_Lock.OnReadingBlock(static_cast<int>(static_cast<LPARAM>(wParam)) == RXS_READING_BLOCK);
        break;
    case WM_RX_BLOCK:
        m_Lock.OnBlockEnd();
        break;
    case WM_RX_CODED_FRAME:
        m_Lock.OnCodedFrame();
        break;
    default:
        break;
    }
}

void CBeaconSeconds::OnSecond(const RX_BEACON_TRACK& track)
{
    m_dLastSeconds = track.dSeconds;
    m_Panel.ShowTrack(track);
    // Needed when a second comes without a pass report before it: the one still held would be
    // overwritten and lost to the lock.
    FlushPending();
    m_Pending = track;
    m_bPending = true;
}

void CBeaconSeconds::StartReception()
{
    m_dLastSeconds = -1.0;
    m_bPending = false;
}

void CBeaconSeconds::EndReception()
{
    FlushPending();
    m_Lock.OnReceptionEnd();
}

void CBeaconSeconds::FlushPending()
{
    if (!m_bPending)
        return;
    m_bPending = false;
    m_Lock.OnSecond(m_Pending);
}
