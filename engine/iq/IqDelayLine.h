// Holds the I/Q input back by a fixed number of samples, so that the band search, which
// sees each sample as it comes, has found the beacon before the samples it began in
// reach the mixer: the first block is not lost to the search's time. Samples are kept as
// complex floats (no input has more resolution), in a ring allocated at construction.
#pragma once

#include <complex>
#include <memory>

class CIqDelayLine
{
public:
    explicit CIqDelayLine(int nDelay);

    // Takes nIn samples and writes the ones they push out, oldest first, into pOut (room
    // for nIn); returns how many.
    int Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut);

    // At the end: up to nMax of the samples still held, oldest first; 0 once empty.
    int Drain(std::complex<double>* pOut, int nMax);

private:
    int m_nDelay;
    std::unique_ptr<std::complex<float>[]> m_pRing;
    int m_nAt = 0; // the oldest sample, once full; the next free place until then
    int m_nHeld = 0;
};
