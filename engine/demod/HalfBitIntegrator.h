// The half-bit's matched filter for the coded frames' soft values: integrate-and-dump over
// one half-bit (10 samples at 8000 samples/s) of the front end's FIR output, read at the
// symbol timing's decision instants. The decision instants are chosen on the IIR path,
// whose low-pass (cut-off near 560 Hz) trims the split-phase signal's main lobe and lets
// in more noise than a matched filter would; the integral recovers about 1.5 dB for the
// coded frames. Its window ends half a sample before the newest sample: there it lines up
// best with the IIR path's delay (one and a half samples either way costs 1 to 3 dB), and
// the half sample's two end weights of one half smooth the timing's one-sample steps.
#pragma once

#include <utility>

class CHalfBitIntegrator
{
public:
    static constexpr int kLength = 10; // samples in a half-bit

    void Reset();
    void Take(double dI, double dQ);

    // The integral over the half-bit ending half a sample before the newest sample: the
    // last kLength + 1 samples, the two at the ends weighted by one half. Summed afresh at
    // each read, so no rounding builds up.
    std::pair<double, double> HalfBit() const;

private:
    static constexpr int kHistory = 16; // a power of two above kLength
    double m_dI[kHistory] = {};
    double m_dQ[kHistory] = {};
    unsigned m_nNewest = 0;
};
