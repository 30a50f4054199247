#include "StandaloneReceiver.h"

CStandaloneReceiver::CStandaloneReceiver()
    : m_pDemodulator(std::make_unique<CDemodulator>()), m_pSpectrum(std::make_unique<CSpectrum>()),
      m_pCoded(std::make_unique<CCodedFrameReceiver>()),
      m_pResult(std::make_unique<SPassResult>()), m_objects{m_pDemodulator.get(), m_pSpectrum.get(),
                                                            &m_lock, &m_bSpectrumFed,
                                                            m_pCoded.get()}
{
    // The desktop receiver's display setting; the carrier search depends on it.
    m_pSpectrum->SetParams(BeaconFormat::kDisplayAverageCount, BeaconFormat::kDisplayFullScale,
                           BeaconFormat::kDisplayReferenceDb);
}

void CStandaloneReceiver::Start(HWND hWnd, int nFrequency)
{
    m_pSpectrum->Clear();
    m_pDemodulator->Init(BeaconFormat::kSampleRate, kPassSamples);
    m_pCoded->Reset();
    m_reports.m_hBlockWnd = hWnd;
    if (nFrequency > 0)
        m_pDemodulator->SetFrequency(nFrequency, 1);
}

int CStandaloneReceiver::Pass(const double* pSamples, HWND hUpdateWnd)
{
    m_bSpectrumFed.store(0);
    m_reports.m_hUpdateWnd = hUpdateWnd;
    return RunReceivePass(m_objects, pSamples, *m_pResult, m_reports);
}
