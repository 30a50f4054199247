#include "BeaconSeconds.h"

#include "BeaconLock.h"
#include "BeaconPanel.h"

void CBeaconSeconds::OnEngineMessage(unsigned int nMessage, WPARAM wParam)
{
    switch (nMessage)
    {
    case WM_RX_UPDATE:
    {
        RX_BEACON_TRACK track{};
        if (fnGetBeaconTrack(&track) && track.dSeconds != m_dLastSeconds)
            OnSecond(track);
        break;
    }
    case WM_RX_STATUS:
        m_Lock.OnReadingBlock(static_cast<int>(static_cast<LPARAM>(wParam)) == RXS_READING_BLOCK);
        if (static_cast<int>(static_cast<LPARAM>(wParam)) == RXS_END_OF_DATA)
            m_Lock.OnReceptionEnd();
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
    m_Lock.OnSecond(track);
}
