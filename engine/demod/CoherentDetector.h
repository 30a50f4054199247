// Coherent detection of the uncoded blocks' bits: each bit's complex matched output z_k is
// derotated by the carrier phase a tracker follows (CarrierPhaseTracker.h), its real part
// y_k decides the transmitted symbol, and the data bit is the change between two symbols,
// d_k = s_k xor s_k-1, with the reliability min(|y_k|, |y_k-1|) (the min-sum form of the
// exact log-likelihood ratio). Against the comparison of two noisy bits this gains about
// 0.7 dB where the oscillator lets the loop hold the phase; a half-cycle slip of the loop
// costs one wrong bit pair, not the rest of the block.
//
// The tracker starts from a lead-in of kLeadIn outputs, acquired from the spectrum of z^2
// and run through once so that its state reaches the present; until then every bit is
// handed out as 0 of no reliability. Everything is allocated at construction.
#pragma once

#include "CarrierPhaseTracker.h"

#include <complex>

class CCoherentDetector
{
public:
    static constexpr int kLeadIn = 200;     // outputs (0.5 s) before the loop takes over
    static constexpr double kLoopHz = 15.0; // loop bandwidth at the uncoded blocks' SNR
    static constexpr double kSymbolRate = 400.0;

    CCoherentDetector();

    // Forgets the carrier: the next kLeadIn outputs acquire it afresh, as after a retune
    // or a move of the bit alternation, which change what the outputs mean.
    void Reset();

    // Takes the next bit's matched output; returns the data bit's soft value, > 0 for a
    // reversal (a 1), its magnitude the reliability; 0 while acquiring.
    double Take(double dI, double dQ);

    bool IsTracking() const { return m_bTracking; }

private:
    // The symbol's soft value against the loop's phase, and the data bit it makes with
    // the previous symbol's.
    double Decide(std::complex<double> z);

    CCarrierPhaseTracker m_Tracker;
    std::complex<double> m_Recent[kLeadIn];
    int m_nRecent = 0; // outputs in m_Recent, up to kLeadIn
    int m_nNext = 0;   // where the next output goes
    bool m_bTracking = false;
    double m_dPrevious = 0.0; // the previous symbol's y
};
