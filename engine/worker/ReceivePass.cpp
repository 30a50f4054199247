/*
 * Runs one pass in a fixed order: the tracker is fed and the pass is kept, the update is posted,
 * the samples are demodulated, and the finished blocks and coded frames are posted. Demodulation
 * takes one of two ways, either this pass alone after a possible retune, or a replay of the kept
 * passes, which already ends with this one. With a look-back in use, both ways hand their finds to
 * its queue, and only what the queue releases is posted. At the end of the input, ReportWaiting is
 * called repeatedly to drain what is still held.
 */
#include "ReceivePass.h"

#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"
#include "worker/CodedFrameSearch.h"
#include "worker/LookBack.h"

#include <cmath>

void CWindowReports::Post(unsigned int nMessage, WPARAM wParam)
{
    const bool bData = nMessage == WM_RX_BLOCK || nMessage == WM_RX_CODED_FRAME;
    PostMessageA(bData ? m_hBlockWnd : m_hUpdateWnd, nMessage, wParam, 0);
}

namespace
{

// The demodulator over one pass, and the coded-frame search over its bits.
int Demodulate(const SReceiveObjects& objects, const double* pSamples, SPassResult& result)
{
    const int nState = objects.pDemodulator->ProcessBuffer(pSamples, result);
    // The caller reuses result from pass to pass, so without a coded-frame receiver an old count
    // would have its frames posted again.
    result.nCodedFrames = 0;
    if (objects.pCoded)
    {
        // One switch for both kinds: the host sets the demodulator's.
        objects.pCoded->SetDetector(objects.pDemodulator->Detector());
        SearchCodedFrames(*objects.pCoded, result);
    }
    return nState;
}

// The kept passes (the newest is this pass) demodulated afresh, tuned to the carrier
// (dCarrierHz now, carried back along its drift) from the first; what they complete goes
// to the look-back's queue, and result ends as the newest pass left it.
int Replay(const SReceiveObjects& objects, CLookBack& lookBack, double dCarrierHz,
           SPassResult& result)
{
    CDemodulator& demodulator = *objects.pDemodulator;
    const CBeaconTracker& tracker = *objects.pTracker;
    lookBack.BeginReplay();
    // The demodulator and the coded-frame receiver have already been through most of these
    // samples, so both start afresh before hearing them again.
    demodulator.Init(BeaconFormat::kSampleRate, kPassSamples);
    if (objects.pCoded)
        objects.pCoded->Reset();
    int nState = 0;
    const int nKept = lookBack.Kept();
    for (int n = 0; n < nKept; ++n)
    {
        const int nAge = nKept - 1 - n;
        // Back where the carrier was then, as far as its drift is known.
        const double dSecondsAgo = nAge * BeaconFormat::kPassMs / 1000.0;
        // With 256 ms passes, an age of 40 is 10.24 s ago; a carrier now at 1500 Hz and drifting
        // 0.5 Hz/s was then at 1494.88, so 1495 is tuned.
        const int nHz =
            static_cast<int>(std::lround(dCarrierHz - tracker.DriftHzPerS() * dSecondsAgo));
        if (n == 0)
            demodulator.SetFrequency(nHz, 1);
        else if (demodulator.IsSearching() || demodulator.HasBadBlock())
            demodulator.SetFrequency(nHz, 0);
        // The older passes share one scratch result, so each must be collected before the next
        // pass overwrites it.
        SPassResult& passResult = nAge == 0 ? result : lookBack.ReplayResult();
        nState = Demodulate(objects, lookBack.KeptPass(n), passResult);
        lookBack.Collect(passResult, nAge);
    }
    return nState;
}

void PostReports(const SPassResult& result, CPassReports& reports)
{
    for (int n = 0; n < result.nBlocks; ++n)
    {
        reports.Keep(result.blocks[n]);
        reports.Post(WM_RX_BLOCK, static_cast<WPARAM>(result.blocks[n].nCrcOk));
    }
    for (int n = 0; n < result.nCodedFrames; ++n)
    {
        reports.Keep(result.codedFrames[n]);
        reports.Post(WM_RX_CODED_FRAME, static_cast<WPARAM>(result.codedFrames[n].bOk ? 1 : 0));
    }
}

} // namespace

int RunReceivePass(const SReceiveObjects& objects, const double* pSamples, SPassResult& result,
                   CPassReports& reports)
{
    CSpectrum* pSpectrum = objects.pSpectrum;
    CDemodulator* pDemodulator = objects.pDemodulator;
    // Replaying needs the tracker's carrier and drift, so a look-back without a tracker is
    // ignored, and below a non-null pLookBack implies a tracker.
    CLookBack* pLookBack = objects.pTracker ? objects.pLookBack : nullptr;

    if (pSpectrum && !objects.pSpectrumFed->load())
    {
        std::lock_guard<std::mutex> lock(*objects.pEngineLock);
        pSpectrum->AnalyseBlock(pSamples);
        pSpectrum->AnalyseBlock(pSamples + CSpectrum::kBlockSamples);
        // Set only once both halves of the pass are in; until the host's read clears it, later
        // passes skip the spectrum.
        objects.pSpectrumFed->store(1);
    }

    if (objects.pTracker)
        objects.pTracker->Feed(pSamples);
    // Comes before any retuning below, so the tuning stored is the one from before this pass, and
    // a replay finds this pass as its newest.
    if (pLookBack)
        pLookBack->Keep(pSamples, pDemodulator->GetFrequency());

    reports.Post(WM_RX_UPDATE, 0);

    int nState;
    double dReplayHz = 0.0;
    // Nothing has written to result yet, so its nState is still that of the previous pass.
    if (pLookBack &&
        pLookBack->WantsReplay(*objects.pTracker, *pDemodulator, result.nState, &dReplayHz))
        nState = Replay(objects, *pLookBack, dReplayHz, result);
    else
    {
        // The -1 stands for no tracker and fails the test below. With a lock at 1500 Hz, a
        // demodulator at 1521 is retuned, one at 1520 is not.
        const double dLockedHz = objects.pTracker ? objects.pTracker->CarrierHz() : -1.0;
        if (dLockedHz > 0.0 && result.nState != RXS_READING_BLOCK &&
            std::fabs(pDemodulator->GetFrequency() - dLockedHz) > CLookBack::kStrayHz)
        {
            // Off the locked carrier while waiting for a sync word: the framer would wait
            // for it there until its time-out.
            pDemodulator->SetFrequency(static_cast<int>(std::lround(dLockedHz)), 1);
        }
        else if (pDemodulator->IsSearching() || pDemodulator->HasBadBlock())
        {
            if (objects.pTracker)
                pDemodulator->SetFrequency(objects.pTracker->TuningHz(pDemodulator->GetFrequency()),
                                           0);
            else if (pSpectrum)
            {
                int nPeak;
                {
                    // Held for the search alone, so the host's spectrum reads need not wait for
                    // the demodulation.
                    std::lock_guard<std::mutex> lock(*objects.pEngineLock);
                    nPeak = pSpectrum->FindCarrierPeak();
                }
                pDemodulator->SetFrequency(nPeak, 0);
            }
        }
        nState = Demodulate(objects, pSamples, result);
        if (pLookBack)
            pLookBack->Collect(result, 0);
    }
    // What comes back may have completed in an earlier pass, and what stays queued waits for a
    // later one.
    if (pLookBack)
        pLookBack->Release(result);

    PostReports(result, reports);
    return nState;
}

bool ReportWaiting(const SReceiveObjects& objects, SPassResult& result, CPassReports& reports)
{
    CLookBack* pLookBack = objects.pTracker ? objects.pLookBack : nullptr;
    if (pLookBack && pLookBack->HasWaiting())
        pLookBack->Release(result);
    else
    {
        // The result still holds reports that were already posted, so its counts are cleared
        // before it is filled again.
        result.nBlocks = 0;
        result.nCodedFrames = 0;
        if (objects.pCoded)
        {
            objects.pCoded->Flush();
            // The room is tested before a frame is popped, so a frame that does not fit stays
            // queued for the next call.
            while (result.nCodedFrames < SPassResult::kMaxCodedFrames &&
                   objects.pCoded->PopFrame(&result.codedFrames[result.nCodedFrames]))
                result.codedFrames[result.nCodedFrames++].nPassesAgo = 0;
        }
        if (result.nCodedFrames == 0)
            return false;
    }
    PostReports(result, reports);
    return true;
}
