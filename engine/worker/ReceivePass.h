// One pass of the receiver over a buffer of kPassSamples samples: feed the spectrum when the
// host has read the previous one and the beacon tracker always, report the update, let the
// tracker (or without one the display spectrum's search) steer the demodulator while it
// searches or after a bad block, then demodulate. The worker
// thread and the unpaced file decoders all run their passes through here.
#pragma once

#include "format/BeaconFormat.h"
#include "quadrel.h"

#include <atomic>
#include <mutex>

class CBeaconTracker;
class CDemodulator;
class CSpectrum;

struct SReceiveObjects
{
    CDemodulator* pDemodulator = nullptr;
    CSpectrum* pSpectrum = nullptr;           // may be null: no spectrum, no frequency control
    std::mutex* pEngineLock = nullptr;        // guards every call into the spectrum
    std::atomic<int>* pSpectrumFed = nullptr; // cleared by the host's spectrum read
    CBeaconTracker* pTracker = nullptr;       // may be null: the display spectrum steers
};

using BeaconFormat::kPassSamples;

// Returns the demodulator's state after the pass.
int RunReceivePass(const SReceiveObjects& objects, const double* pSamples, HWND hTarget);
