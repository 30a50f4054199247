// A demodulator, the beacon lock and the coded-frame receiver, for hosts that run the
// receive passes themselves rather than on the engine's worker: file decoders and
// measurements. The beacon lock steers the demodulator, and no one displays a spectrum,
// so there is no display spectrum to analyse.
#pragma once

#include "coded/CodedFrameReceiver.h"
#include "demod/Demodulator.h"
#include "demod/PassResult.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "worker/LookBack.h"
#include "worker/ReceivePass.h"

#include <memory>

class CStandaloneReceiver
{
public:
    CStandaloneReceiver();

    // Starts a reception whose blocks are posted to hWnd (may be null); a positive
    // nFrequency tunes before the first pass and holds the carrier search near it.
    void Start(HWND hWnd, int nFrequency = 0);

    // One pass over kPassSamples samples, its update posted to hUpdateWnd (may be null);
    // returns the demodulator's state.
    int Pass(const double* pSamples, HWND hUpdateWnd);

    // At the end of the input: reports (to the windows of the last pass) a pass's worth of
    // what is still held back into LastPass(): the look-back's late reports, then the coded
    // frame that ends with the input. False, LastPass() emptied, when nothing was waiting.
    // Call until false.
    bool ReportWaiting();

    // What the last pass produced: its blocks, its coded frames and the soft decisions of
    // its data bits.
    const SPassResult& LastPass() const { return *m_pResult; }

    CDemodulator& Demodulator() { return *m_pDemodulator; }
    CCodedFrameReceiver& CodedReceiver() { return *m_pCoded; }
    CBeaconTracker& Tracker() { return *m_pTracker; }

    // Tunes to nHz as a host's click does: the demodulator retunes, the search holds there.
    void Tune(int nHz);

private:
    std::unique_ptr<CDemodulator> m_pDemodulator;
    std::unique_ptr<CCodedFrameReceiver> m_pCoded;
    std::unique_ptr<SPassResult> m_pResult;
    std::unique_ptr<CBeaconTracker> m_pTracker;
    std::unique_ptr<CLookBack> m_pLookBack;
    SReceiveObjects m_objects;
    CWindowReports m_reports;
};
