#include "ReceivePass.h"

#include "demod/Demodulator.h"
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

    PostMessageA(hTarget, WM_RX_UPDATE, 0, 0);

    if (pSpectrum && (pDemodulator->IsSearching() || pDemodulator->HasBadBlock()))
    {
        int nPeak;
        {
            std::lock_guard<std::mutex> lock(*objects.pEngineLock);
            nPeak = pSpectrum->FindCarrierPeak();
        }
        pDemodulator->SetFrequency(nPeak, 0);
    }

    return pDemodulator->ProcessBuffer(pSamples);
}
