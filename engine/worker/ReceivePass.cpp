#include "ReceivePass.h"

#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"
#include "worker/CodedFrameSearch.h"

void CWindowReports::Post(unsigned int nMessage, WPARAM wParam)
{
    const bool bData = nMessage == WM_RX_BLOCK || nMessage == WM_RX_CODED_FRAME;
    PostMessageA(bData ? m_hBlockWnd : m_hUpdateWnd, nMessage, wParam, 0);
}

int RunReceivePass(const SReceiveObjects& objects, const double* pSamples, SPassResult& result,
                   CPassReports& reports)
{
    CSpectrum* pSpectrum = objects.pSpectrum;
    CDemodulator* pDemodulator = objects.pDemodulator;

    if (pSpectrum && !objects.pSpectrumFed->load())
    {
        std::lock_guard<std::mutex> lock(*objects.pEngineLock);
        pSpectrum->AnalyseBlock(pSamples);
        pSpectrum->AnalyseBlock(pSamples + CSpectrum::kBlockSamples);
        objects.pSpectrumFed->store(1);
    }

    if (objects.pTracker)
        objects.pTracker->Feed(pSamples);

    reports.Post(WM_RX_UPDATE, 0);

    if (pDemodulator->IsSearching() || pDemodulator->HasBadBlock())
    {
        if (objects.pTracker)
            pDemodulator->SetFrequency(objects.pTracker->TuningHz(pDemodulator->GetFrequency()), 0);
        else if (pSpectrum)
        {
            int nPeak;
            {
                std::lock_guard<std::mutex> lock(*objects.pEngineLock);
                nPeak = pSpectrum->FindCarrierPeak();
            }
            pDemodulator->SetFrequency(nPeak, 0);
        }
    }

    const int nState = pDemodulator->ProcessBuffer(pSamples, result);
    result.nCodedFrames = 0;
    if (objects.pCoded)
    {
        // One switch for both kinds: the host sets the demodulator's.
        objects.pCoded->SetDetector(pDemodulator->Detector());
        SearchCodedFrames(*objects.pCoded, result);
    }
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
    return nState;
}
