#include "ReceivePass.h"

#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"

void CWindowReports::Post(unsigned int nMessage, WPARAM wParam)
{
    PostMessageA(nMessage == WM_RX_BLOCK ? m_hBlockWnd : m_hUpdateWnd, nMessage, wParam, 0);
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
            pDemodulator->SetFrequency(objects.pTracker->TuningHz(), 0);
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
    for (int n = 0; n < result.nBlocks; ++n)
        reports.Post(WM_RX_BLOCK, static_cast<WPARAM>(result.blocks[n].nCrcOk));
    return nState;
}
