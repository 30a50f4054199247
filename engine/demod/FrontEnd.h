// The demodulator's front end: a numerically controlled oscillator mixes the audio down
// to baseband, then a 21-tap linear-phase FIR and a third-order IIR low-pass filter the
// I and Q branches. Every sample comes with the oscillator's step for it, since the
// carrier loop may change the step from one sample to the next.
#pragma once

#include "IQLowpass.h"

#include <utility>

class CFrontEnd
{
public:
    static constexpr int kTaps = 21;

    CFrontEnd() { Reset(); }

    // Zeroes the oscillator's phase, the FIR's delay line and the IIR's state.
    void Reset();

    // Starts a buffer whose first sample advances the oscillator by dStep rad.
    void BeginBuffer(double dStep);

    // Advances the oscillator by dStep rad, mixes dX (16-bit scale) down with the new
    // phase and filters it; returns the baseband sample (I, Q).
    std::pair<double, double> Step(double dX, double dStep);

    // The oscillator's phase after the last sample, in rad: (0, 2 pi] once a sample has
    // been taken, 0 after Reset.
    double Phase() const { return m_dPhase; }
    // The delay-line slot that takes the next sample: 20 after Reset, counting down.
    int TapIndex() const { return m_nTapIdx; }
    // The last sample's baseband after the FIR but before the IIR low-pass, whose cut-off
    // trims the signal's main lobe: what a matched filter downstream starts from.
    std::pair<double, double> FirOutput() const { return {m_dFirI, m_dFirQ}; }

private:
    double m_dPhase = 0.0;
    // The oscillator's cosine and sine follow the phase by rotating a unit phasor.
    double m_dStep = 0.0;
    double m_dStepCos = 1.0;
    double m_dStepSin = 0.0;
    double m_dCos = 1.0;
    double m_dSin = 0.0;
    int m_nSample = 0; // since BeginBuffer
    int m_nTapIdx = kTaps - 1;
    double m_dTaps[kTaps][2] = {};
    double m_dFirI = 0.0;
    double m_dFirQ = 0.0;
    CIQLowpass m_Lowpass;
};
