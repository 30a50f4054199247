// The beacon at symbol level, for simulations of the coded frames: each channel bit is one
// complex sample of unit energy, differentially encoded (a 1 reverses the phase) on a
// carrier of random phase, with white Gaussian noise at the given Es/N0 per symbol. The
// receiver side is ideal noncoherent differential detection: the soft value of bit k is
// -Re(z[k] conj(z[k-1])), > 0 for a reversal. Phase state and the previous sample carry
// on from one call to the next, as they do on the air.
#pragma once

#include "GaussianNoise.h"

#include <complex>
#include <cstddef>
#include <cstdint>

class CSymbolChannel
{
public:
    // bSignal false: the noise alone, at the level Es/N0 gives.
    CSymbolChannel(double dEsN0Db, uint32_t nSeed, bool bSignal = true);

    // The soft value of one channel bit (0 or 1).
    double Send(int nBit);

    // The soft values of nCount bits into pSoft.
    void Send(const unsigned char* pBits, size_t nCount, double* pSoft);

private:
    std::complex<double> Received();

    CGaussianNoise m_Noise;
    double m_dSigma; // noise deviation per real component
    std::complex<double> m_Carrier;
    int m_nPhase = 1; // +1 or -1, the differential state
    std::complex<double> m_Previous;
};
