// One pass of the receiver over a buffer of kPassSamples samples: feed the spectrum when the
// host has read the previous one and the beacon tracker always, report the update, let the
// tracker (or without one the display spectrum's search) steer the demodulator while it
// searches or after a bad block, demodulate, and report each block completed. When the
// tracker locks late (LookBack.h), the kept passes are demodulated again first. The worker
// thread and the unpaced file decoders all run their passes through here.
#pragma once

#include "demod/PassResult.h"
#include "format/BeaconFormat.h"
#include "quadrel.h"

#include <atomic>
#include <mutex>

class CCodedFrameReceiver;
class CBeaconTracker;
class CDemodulator;
class CLookBack;
class CSpectrum;

struct SReceiveObjects
{
    CDemodulator* pDemodulator = nullptr;
    CSpectrum* pSpectrum = nullptr;           // may be null: no spectrum, no frequency control
    std::mutex* pEngineLock = nullptr;        // guards every call into the spectrum
    std::atomic<int>* pSpectrumFed = nullptr; // cleared by the host's spectrum read
    CCodedFrameReceiver* pCoded = nullptr;    // may be null: no search for coded frames
    CBeaconTracker* pTracker = nullptr;       // may be null: the display spectrum steers
    // May be null (or without a tracker): what comes before the beacon is found is lost.
    CLookBack* pLookBack = nullptr;
};

// Where a pass's reports go: WM_RX_UPDATE (wParam 0), WM_RX_BLOCK (wParam the verdict) and
// WM_RX_CODED_FRAME (wParam 1 decoded, 0 not). Each block and frame is handed to Keep
// before its message is posted, for reports that hold them for the host.
class CPassReports
{
public:
    virtual void Post(unsigned int nMessage, WPARAM wParam) = 0;
    virtual void Keep(const SCompletedBlock&) {}
    virtual void Keep(const SCodedFrame&) {}

protected:
    ~CPassReports() = default;
};

// The same reports as posts to two windows: blocks and coded frames to one, updates to the
// other.
class CWindowReports final : public CPassReports
{
public:
    void Post(unsigned int nMessage, WPARAM wParam) override;

    HWND m_hUpdateWnd = nullptr;
    HWND m_hBlockWnd = nullptr;
};

using BeaconFormat::kPassSamples;
static_assert(kPassSamples <= SPassResult::kMaxSamples);

// Returns the demodulator's state after the pass; result holds what the pass produced.
// The blocks are reported once the demodulator has let go of its lock, so a host may
// read them on the reporting thread.
int RunReceivePass(const SReceiveObjects& objects, const double* pSamples, SPassResult& result,
                   CPassReports& reports);

// At the end of the input: reports a pass's worth of what is still held back, into result:
// first what the look-back holds (one block at most, as a pass), then the coded frame that
// ends with the input (its neighbourhood cut short) and any frames still queued, all as
// having ended by the last pass. False, result emptied, when nothing was waiting. Call
// until false.
bool ReportWaiting(const SReceiveObjects& objects, SPassResult& result, CPassReports& reports);
