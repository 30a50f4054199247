#include "LockSeconds.h"

#include <cstdio>

CLockSeconds::CLockSeconds(const SOptions& options, CBlockSink& sink)
    : m_Options(options), m_Sink(sink),
      m_Keeper(SKeeperSettings{static_cast<double>(options.nLockToHz), options.dDeadbandHz})
{
    m_Rig.SetNotice([](const std::string& text)
                    { std::fprintf(stderr, "quadrel-rx: %s\n", text.c_str()); });
}

bool CLockSeconds::SetUp(std::string* pError)
{
    if (m_Options.bRigGiven)
        return m_Rig.SetRig(m_Options.rig, pError);
    if (m_Options.bRigctldGiven)
        return m_Rig.SetDaemon(m_Options.rigctld, pError);
    return true;
}

void CLockSeconds::OnSecond(const STrackLine& track, bool bLevelLow, bool bClipped,
                            bool bReadingBlock)
{
    m_Sink.OnLevel(track.dSeconds, bLevelLow, bClipped);
    if (m_Options.bTrack)
        m_Sink.OnTrack(track);
    if (!m_Rig.Configured())
        return;
    const double dStep =
        m_Keeper.OnSecond(track.dSeconds, track.bLocked, track.dHz, track.dSigmaHz, bReadingBlock);
    if (dStep != 0.0 && m_Rig.MoveAudio(dStep, track.dSeconds))
        std::fprintf(stderr,
                     "%10.2f s  beacon at %.1f Hz, %+.1f Hz from %d: %s retuned to %.0f Hz\n",
                     track.dSeconds, track.dHz, track.dHz - m_Options.nLockToHz,
                     m_Options.nLockToHz, m_Rig.Name().c_str(), m_Rig.DialHz());
}
