// Complex samples low-passed and decimated by a whole factor: an FIR whose output is
// worked out only for the samples kept, so its cost per input sample is its length over
// the factor. Output m is centred on input m * factor + GroupDelay().
//
// The taps and the history are allocated at construction; Process allocates nothing.
#pragma once

#include "spectrum/DoublePair.h"

#include <complex>
#include <memory>
#include <vector>

class CIqDecimator
{
public:
    // taps: the low-pass at the input rate (odd length); nFactor >= 1.
    CIqDecimator(const std::vector<double>& taps, int nFactor);
    ~CIqDecimator();
    CIqDecimator(const CIqDecimator&) = delete;
    CIqDecimator& operator=(const CIqDecimator&) = delete;

    // Takes nIn samples; writes the outputs they complete into pOut (room for
    // nIn / factor + 1) and returns how many.
    int Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut);

    // Input samples from an output's newest input back to the one it is centred on.
    double GroupDelay() const { return (m_nTaps - 1) / 2.0; }
    int Factor() const { return m_nFactor; }

private:
    int m_nTaps;
    int m_nFactor;
    std::unique_ptr<double[]> m_pTaps;        // reversed: the newest input's tap last
    std::unique_ptr<DoublePair[]> m_pHistory; // twice the length: each sample written twice
    int m_nAt = 0;                            // where the next sample goes
    int m_nPhase = 0;                         // inputs since the last output
};
