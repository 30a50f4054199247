// The beacon at symbol level with a real oscillator, for simulations of coherent
// detection: each channel bit is one complex matched output of unit energy, differentially
// encoded (a 1 reverses the phase) on a carrier with a frequency offset, a linear drift and
// phase noise (a Wiener process), in white Gaussian noise at the given Es/N0 per symbol.
// It keeps everything it sent, so that a test or a benchmark can hand the outputs, and the
// differential detector's soft values of them, to a receiver.
#pragma once

#include "GaussianNoise.h"

#include <complex>
#include <cstdint>
#include <vector>

struct SCarrierSymbolOptions
{
    double dEsN0Db = 0.0;
    double dPhaseNoiseDeg = 3.0; // RMS per symbol
    double dOffsetHz = 2.5;
    double dDriftHzPerSec = 0.2;
    double dSymbolRate = 400.0;
    uint32_t nSeed = 1;
};

class CCarrierSymbolChannel
{
public:
    explicit CCarrierSymbolChannel(const SCarrierSymbolOptions& options);

    void Send(int nBit);
    void SendRandom(int nCount);
    void Send(const unsigned char* pBits, size_t nCount);

    const std::vector<std::complex<double>>& Outputs() const { return m_Outputs; }
    // The differential detector's soft values of the outputs, > 0 for a reversal (the first
    // 0).
    std::vector<double> DifferentialSoft() const;

private:
    SCarrierSymbolOptions m_Options;
    CGaussianNoise m_Noise;
    CGaussianNoise m_Walk;
    std::mt19937 m_Bits;
    double m_dSigma;
    double m_dPhase = 0.7;
    int m_nSymbol = 0;
    std::vector<std::complex<double>> m_Outputs;
};
