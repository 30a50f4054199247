#include "StandaloneReceiver.h"

CStandaloneReceiver::CStandaloneReceiver()
    : m_pDemodulator(std::make_unique<CDemodulator>()), m_pSpectrum(std::make_unique<CSpectrum>()),
      m_pCoded(std::make_unique<CCodedFrameReceiver>()), m_pResult(std::make_unique<SPassResult>()),
      m_pTracker(std::make_unique<CBeaconTracker>()), m_pLookBack(std::make_unique<CLookBack>()),
      m_objects{m_pDemodulator.get(), m_pSpectrum.get(), &m_lock,          &m_bSpectrumFed,
                m_pCoded.get(),       m_pTracker.get(),  m_pLookBack.get()}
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
    m_pTracker->Start();
    m_pLookBack->Start();
    if (nFrequency > 0)
        Tune(nFrequency);
}

void CStandaloneReceiver::Tune(int nHz)
{
    m_pDemodulator->SetFrequency(nHz, 1);
    m_pTracker->HoldAt(nHz);
}

int CStandaloneReceiver::Pass(const double* pSamples, HWND hUpdateWnd)
{
    m_bSpectrumFed.store(0);
    m_reports.m_hUpdateWnd = hUpdateWnd;
    return RunReceivePass(m_objects, pSamples, *m_pResult, m_reports);
}

bool CStandaloneReceiver::ReportWaiting()
{
    return ::ReportWaiting(m_objects, *m_pResult, m_reports);
}
