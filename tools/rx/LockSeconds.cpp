#include "LockSeconds.h"

#include "StandardError.h"

CLockSeconds::CLockSeconds(const SOptions& options, CBlockSink& sink)
    : m_Options(options), m_Sink(sink),
      m_Keeper(SKeeperSettings{static_cast<double>(options.nLockToHz), options.dDeadbandHz})
{
}

bool CLockSeconds::SetUp(std::string* pError)
{
    if (!m_Options.bRigGiven && !m_Options.bRigctldGiven)
        return true;
    auto pRig = std::make_unique<CRigControl>();
    if (!(m_Options.bRigGiven ? pRig->SetRig(m_Options.rig, pError)
                              : pRig->SetDaemon(m_Options.rigctld, pError)))
        return false;
    const std::string name = pRig->Name();
    m_pRadio = std::make_unique<CRadioThread>(
        std::move(pRig),
        [this](const std::string& text, double dSeconds)
        { WarnAt(m_Sink.TimeAt(dSeconds), dSeconds, text); },
        [this, name](const SRetune& retune, double dDialHz)
        {
            Inform("%10.2f s  beacon at %.1f Hz, %+.1f Hz from %d: %s retuned to %.0f Hz\n",
                   retune.dSeconds, retune.dBeaconHz, retune.dBeaconHz - m_Options.nLockToHz,
                   m_Options.nLockToHz, name.c_str(), dDialHz);
        });
    return true;
}

void CLockSeconds::OnSecond(const STrackLine& track, bool bLevelLow, bool bClipped,
                            bool bReadingBlock)
{
    m_Sink.OnLevel(track.dSeconds, bLevelLow, bClipped);
    if (m_Options.bTrack)
        m_Sink.OnTrack(track);
    if (!m_pRadio)
        return;
    const double dStep =
        m_Keeper.OnSecond(track.dSeconds, track.bLocked, track.dHz, track.dSigmaHz, bReadingBlock);
    if (dStep != 0.0)
        m_pRadio->Retune(SRetune{dStep, track.dSeconds, track.dHz});
}
