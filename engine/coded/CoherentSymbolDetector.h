// Coherent detection of a buffered stretch of symbols: the carrier's phase is acquired
// from the first two seconds, tracked forward over the whole stretch and then backward from
// where the forward pass ended, and the two estimates are combined. Each symbol derotated
// by the combined phase gives its LLR from the blindly estimated level. The phase is known
// modulo pi only, so the LLRs may all be inverted, and a cycle slip inverts those after it:
// only differences between neighbours are meant to be used. Allocated at construction.
#pragma once

#include "demod/CarrierPhaseTracker.h"

#include <complex>
#include <memory>

class CCoherentSymbolDetector
{
public:
    static constexpr int kMaxSymbols = 8192;
    // Two seconds of symbols at 400 per second.
    static constexpr int kAcquisitionSymbols = 800;
    static constexpr double kSymbolRate = 400.0;
    // Wide enough for an oscillator wandering 3 degrees a symbol, narrow enough not to
    // slip at the coded frames' SNR of about 0 dB.
    static constexpr double kLoopHz = 6.0;

    CCoherentSymbolDetector();

    // pZ: nCount (1 .. kMaxSymbols) matched outputs in order; pLlr gets nCount values,
    // log P(+1) / P(-1) of each symbol in the tracked phase. False (pLlr untouched) when
    // the stretch holds no signal at all.
    bool Detect(const std::complex<double>* pZ, int nCount, double* pLlr);

private:
    CCarrierPhaseTracker m_Tracker;
    std::unique_ptr<double[]> m_pForward;
    std::unique_ptr<double[]> m_pBackward;
};
