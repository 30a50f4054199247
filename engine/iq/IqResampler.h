// Complex samples brought from any rate to another, lower one by a ratio of whole numbers:
// each output is the input interpolated at its exact time through a windowed-sinc low-pass,
// tabulated at kPhases fractions of an input sample and interpolated between them. Output n
// lies at input time n * nInRate / nOutRate exactly (no delay).
//
// The table and the history are allocated at construction; Process allocates nothing.
#pragma once

#include "spectrum/DoublePair.h"

#include <complex>
#include <cstdint>
#include <memory>

class CIqResampler
{
public:
    static constexpr int kPhases = 256;

    // Rates as the ratio of nInRate / nInDivisor to nOutRate (nInRate / nInDivisor >=
    // nOutRate); the low-pass passes dPassHz and stops from dStopHz on.
    CIqResampler(int64_t nInRate, int64_t nInDivisor, int64_t nOutRate, double dPassHz,
                 double dStopHz);
    ~CIqResampler();
    CIqResampler(const CIqResampler&) = delete;
    CIqResampler& operator=(const CIqResampler&) = delete;

    // Takes nIn samples and writes the outputs whose inputs have all come (at most
    // nIn * nOutRate / input rate + 2) into pOut; returns how many.
    int Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut);

    // Input samples an output waits for past its own time.
    int Latency() const { return m_nHalf; }

private:
    int m_nHalf;                              // taps either side of the output's time
    int m_nTaps;                              // 2 m_nHalf
    std::unique_ptr<double[]> m_pTable;       // (kPhases + 1) rows of m_nTaps
    std::unique_ptr<DoublePair[]> m_pHistory; // twice m_nTaps: each sample written twice
    int m_nAt = 0;
    int64_t m_nInputs = 0;    // samples taken so far
    int64_t m_nNumerator = 0; // the next output's time in input samples times m_nDenominator
    int64_t m_nStep;          // per output
    int64_t m_nDenominator;
};
