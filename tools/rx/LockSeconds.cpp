/*
 * Passes each second of the beacon lock to the sink and, when a radio is configured, to the
 * frequency keeper, whose answer becomes a retune on the radio's thread. SetUp decides between the
 * audio target and the beacon's own frequency at RF, and has to come before the first OnSecond,
 * which finds no radio otherwise.
 */
#include "LockSeconds.h"

#include "IqBandSearch.h"
#include "StandardError.h"

#include <cmath>
#include <cstdio>

CLockSeconds::CLockSeconds(const SOptions& options, CBlockSink& sink)
    : m_Options(options), m_Sink(sink),
      m_Keeper(SKeeperSettings{static_cast<double>(options.nLockToHz), options.dDeadbandHz}),
      m_dTargetHz(options.nLockToHz)
{
}

bool CLockSeconds::SetUp(std::string* pError, const CIqPasses* pIq)
{
    // Without a radio m_pRadio stays null, and OnSecond ends after the sink.
    if (!m_Options.bRigGiven && !m_Options.bRigctldGiven)
        return true;
    double dLargestStepHz = CFrequencyKeeper::kMaxStepHz;
    if (pIq)
    {
        if (!pIq->HasCentre())
        {
            *pError = "--rig and --rigctld with --iq need the frequency the radio's I/Q is "
                      "centred on: give --center-freq";
            return false;
        }
        // The radio would take the beacon where the search does not look.
        const double dReachHz = CIqBandSearch::kBandFraction * pIq->Input().Rate();
        // The distance counts on either side of the centre. At 240000 samples/s, with the 0.45 of
        // the help text, the reach is 108000 Hz.
        if (std::fabs(m_Options.dBeaconHz - pIq->CentreHz()) > dReachHz)
        {
            char szText[200];
            std::snprintf(szText, sizeof szText,
                          "--beacon-freq is %.0f Hz from the centre, beyond the %.0f Hz either "
                          "side the beacon is searched for: the radio cannot bring it there",
                          m_Options.dBeaconHz - pIq->CentreHz(), dReachHz);
            *pError = szText;
            return false;
        }
        // The beacon is measured anywhere in the band, not only within a passband's reach.
        dLargestStepHz = pIq->Input().Rate();
        m_dTargetHz = m_Options.dBeaconHz;
        // Replaced whole, since the constructor's keeper aims at --lock-to.
        m_Keeper =
            CFrequencyKeeper(SKeeperSettings{m_dTargetHz, m_Options.dDeadbandHz, dLargestStepHz});
        m_bDial = true;
    }
    auto pRig = std::make_unique<CRigControl>(dLargestStepHz);
    if (!(m_Options.bRigGiven ? pRig->SetRig(m_Options.rig, pError)
                              : pRig->SetDaemon(m_Options.rigctld, pError)))
        return false;
    // Copied now, because pRig is moved away below while the retune message still needs the name.
    const std::string name = pRig->Name();
    // From audio the target is a whole number of Hz, as --lock-to takes it.
    const int nTargetDecimals = pIq ? 1 : 0;
    m_pRadio = std::make_unique<CRadioThread>(
        std::move(pRig),
        [this](const std::string& text, double dSeconds)
        { WarnAt(m_Sink.TimeAt(dSeconds), dSeconds, text); },
        [this, name, nTargetDecimals](const SRetune& retune, double dDialHz)
        {
            // For a beacon at 1612.4 Hz and a target of 1600 this prints +12.4 Hz.
            Inform("%10.2f s  beacon at %.1f Hz, %+.1f Hz from %.*f: %s retuned to %.0f Hz\n",
                   retune.dSeconds, retune.dBeaconHz, retune.dBeaconHz - m_dTargetHz,
                   nTargetDecimals, m_dTargetHz, name.c_str(), dDialHz);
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
    // Zero is the keeper's answer for no move.
    if (dStep != 0.0)
        m_pRadio->Retune(SRetune{dStep, track.dSeconds, track.dHz, m_bDial});
}
