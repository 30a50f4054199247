// Tracks the carrier's phase on symbol-rate matched-filter outputs z_k of a BPSK signal:
// a second-order loop (proportional plus integrator, damping 0.707) updated once per
// symbol. Its phase detector Im(y) tanh(Re(y) / sigma^2) on the derotated output y works
// like a Costas loop at low SNR and like a decision-directed loop at high SNR; it is
// divided by its own slope at the signal's level, so the loop bandwidth is what was asked
// for at any SNR. The level (amplitude and noise) is estimated blindly from the second
// and fourth moments of |z|^2, which neither the carrier's phase nor its frequency move.
// A start is acquired from the spectrum of z^2 over a lead-in: the squaring removes the
// modulation and leaves a line at twice the frequency offset, whose phase is twice the
// carrier's (so the phase is known modulo pi, as any BPSK loop's is).
//
// The loop runs forward or backward over a buffer, so that a buffered stretch can be
// tracked from both sides and the two estimates combined. Phases and frequencies are in
// radians and radians per symbol. All memory is allocated at construction.
#pragma once

#include "spectrum/ComplexFft.h"
#include "spectrum/ZeroedArray.h"

#include <complex>
#include <memory>

class CCarrierPhaseTracker
{
public:
    // nAcquisitionFft: the transform length used by Acquire (lead-ins longer than it are
    // cut to it; shorter ones are padded with zeros).
    explicit CCarrierPhaseTracker(int nAcquisitionFft = 4096);

    // The loop's noise bandwidth B_L in Hz at dSymbolRate symbols per second.
    void SetBandwidth(double dLoopHz, double dSymbolRate);
    double BandwidthHz() const { return m_dLoopHz; }

    // Estimates the amplitude and the noise from nCount outputs; false (level unchanged)
    // when there are none or all are zero. A level that looks like no signal at all is
    // taken as an SNR of -10 dB, where the detector is a plain Costas loop anyway.
    bool EstimateLevel(const std::complex<double>* pZ, int nCount);
    // dNoiseVariance: of the complex noise, E|n|^2.
    void SetLevel(double dAmplitude, double dNoiseVariance);
    double Amplitude() const { return m_dAmplitude; }
    double NoiseVariance() const { return m_dNoise; }

    // Sets the phase (at pZ[0]) and the frequency from the spectrum of z^2 over the
    // lead-in pZ[0 .. nCount-1]; false (state unchanged) when there is nothing to see.
    bool Acquire(const std::complex<double>* pZ, int nCount);
    // How far the last acquisition's line stood out: its power over the mean power of the
    // spectrum of z^2. Noise alone reaches about 7 at 800 symbols; a carrier at the coded
    // frames' 0 dB Es/N0 over 800 symbols more than 100.
    double Prominence() const { return m_dProminence; }

    void SetState(double dPhase, double dFrequency);
    // The phase the next symbol will be derotated by, and the frequency.
    double Phase() const { return m_dPhase; }
    double Frequency() const { return m_dFrequency; }

    // One symbol forward: returns the phase z was derotated by, then updates the loop.
    double Step(std::complex<double> z);
    // nCount symbols forward from the current state; pPhase[k] gets the phase symbol k was
    // derotated by. Afterwards Phase() is the prediction for the symbol after the last.
    void TrackForward(const std::complex<double>* pZ, int nCount, double* pPhase);
    // The same buffer backward, from the state a forward pass over it left (its prediction
    // for the symbol after the last): pPhase[k] for symbol k as above. Afterwards Phase()
    // is the estimate for symbol 0 and Frequency() still counts forward in time.
    void TrackBackward(const std::complex<double>* pZ, int nCount, double* pPhase);

    // The normalised phase detector on a derotated output: about the phase error in
    // radians for small errors, averaged over noise.
    double PhaseError(std::complex<double> y) const;

private:
    void UpdateGains();
    double Update(std::complex<double> z, double dDirection);

    CComplexFft m_Fft;
    ZeroedArray<std::complex<double>> m_pSpectrum;

    double m_dLoopHz = 6.0;
    double m_dSymbolRate = 400.0;
    double m_dProportional = 0.0;
    double m_dIntegral = 0.0;

    double m_dAmplitude = 1.0;
    double m_dNoise = 1.0;
    double m_dTanhScale = 2.0;     // A / sigma^2, sigma^2 the noise per real dimension
    double m_dDetectorScale = 1.0; // 1 / the detector's slope

    double m_dPhase = 0.0;
    double m_dFrequency = 0.0;
    double m_dProminence = 0.0;
};

// Combines two estimates of the same BPSK carrier phase (known modulo pi): their
// doubled-angle phasors averaged, halved and unwrapped next to dFirst.
double CombineCarrierPhases(double dFirst, double dSecond);

// An angle brought into (-pi, pi].
double WrapPhase(double dPhase);
