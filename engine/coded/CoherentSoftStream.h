// Soft decisions of the channel bits from a carrier tracked as the stream arrives, for
// the sync search: the phase loop runs forward only, each symbol's LLR comes from its
// derotated output, and the bit (a reversal or not) is soft-differentially decoded from
// it and the previous symbol's LLR. Slower to settle and noisier than the buffered
// detection a frame is decoded with, but about a decibel better than comparing each
// symbol with the previous one, which is what lets the search find the frames that only
// the coherent detector can decode. Allocated at construction.
#pragma once

#include "demod/CarrierPhaseTracker.h"

#include <array>
#include <complex>
#include <cstdint>

class CCoherentSoftStream
{
public:
    // Symbols seen before the carrier is first acquired, and the span of each level
    // estimate and check of the acquisition.
    static constexpr int kHistory = 800;

    CCoherentSoftStream();

    // The next symbol's matched output; returns its soft bit, > 0 for a reversal, 0 until
    // the carrier has been acquired.
    double Push(std::complex<double> z);

    // Starts over, as at construction.
    void Reset();

private:
    void Reacquire();

    CCarrierPhaseTracker m_Tracker;
    CCarrierPhaseTracker m_Check; // acquires anew to see whether the loop has wandered off
    std::array<std::complex<double>, kHistory> m_History{};
    std::array<std::complex<double>, kHistory> m_Ordered{};
    int64_t m_nSeen = 0;
    bool m_bAcquired = false;
    double m_dPreviousLlr = 0.0;
    double m_dLlrScale = 0.0;
};
