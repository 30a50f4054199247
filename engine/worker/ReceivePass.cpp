#include "ReceivePass.h"

#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"

int RunReceivePass(const SReceiveObjects& objects, const double* pSamples, HWND hTarget)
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

    PostMessageA(hTarget, WM_RX_UPDATE, 0, 0);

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

    return pDemodulator->ProcessBuffer(pSamples);
}
