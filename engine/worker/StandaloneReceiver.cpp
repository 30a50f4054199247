/*
 * Each pass and the final draining run the shared receive functions over one set of pointers,
 * overwriting one result that LastPass() exposes.
 */
#include "StandaloneReceiver.h"

// m_objects borrows raw pointers from the owners, which must stay declared before it, since
// members initialise in declaration order.
CStandaloneReceiver::CStandaloneReceiver()
    : m_pDemodulator(std::make_unique<CDemodulator>()),
      m_pCoded(std::make_unique<CCodedFrameReceiver>()), m_pResult(std::make_unique<SPassResult>()),
      m_pTracker(std::make_unique<CBeaconTracker>()),
      m_pLookBack(std::make_unique<CLookBack>()), m_objects{.pDemodulator = m_pDemodulator.get(),
                                                            .pCoded = m_pCoded.get(),
                                                            .pTracker = m_pTracker.get(),
                                                            .pLookBack = m_pLookBack.get()}
{
}

void CStandaloneReceiver::Start(HWND hWnd, int nFrequency)
{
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
    // Kept after the pass, so ReportWaiting() still posts to this window.
    m_reports.m_hUpdateWnd = hUpdateWnd;
    return RunReceivePass(m_objects, pSamples, *m_pResult, m_reports);
}

bool CStandaloneReceiver::ReportWaiting()
{
    // Without the :: the name would find this member, which takes no arguments.
    return ::ReportWaiting(m_objects, *m_pResult, m_reports);
}
