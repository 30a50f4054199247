// Measures the beacon's carrier frequency, power and noise density, one second at a time.
//
// The audio is mixed down with an oscillator at a reference frequency near the carrier,
// low-passed and decimated to a complex baseband z at 2000 samples/s. The beacon is BPSK:
// its baseband is a real waveform turned by the carrier's phase, so z squared carries a
// line at twice the carrier's offset from the reference, whatever the data. The line's
// frequency over a second, found by maximising its periodogram (of z^2 averaged to 400
// samples/s, the repeat then chosen on z^2 itself), gives the carrier to a small fraction
// of a hertz, with no ambiguity of one bit rate. The line's phase, followed
// through the second, gives the carrier's phase (modulo pi): the quadrature of z against
// it holds noise alone, which measures the noise density beside the carrier, and the
// rest of z's power is the carrier's. One correction: the beacon's sharp phase reversals
// spread its spectrum wide, and what the real audio holds of the carrier's mirror image
// (at minus the carrier's frequency) reaches the baseband band too. That part turns
// against the carrier's phase, so half of it shows in the quadrature; it is known from the
// carrier's power and frequency, and taken off the noise.
//
// All arrays are allocated at construction; feeding samples allocates nothing.
#pragma once

#include "format/BeaconFormat.h"
#include "spectrum/ComplexFft.h"

#include <complex>
#include <memory>

struct SCarrierMeasure
{
    bool bLine = false;         // a carrier line stood out clearly in the second
    double dHz = 0.0;           // carrier frequency at the middle of the second
    double dSigmaHz = 0.0;      // its standard deviation, from the line's signal to noise
    double dCarrierPower = 0.0; // carrier power C on the 16-bit scale (A^2 / 2)
    double dNoiseDensity = 0.0; // one-sided noise density N0 beside the carrier, per Hz
    double dReferenceHz = 0.0;  // the oscillator's frequency over the second
    long long nEndSample = 0;   // samples fed since Start when the second ended
};

class CCarrierLine
{
public:
    static constexpr int kSampleRate = BeaconFormat::kSampleRate;
    static constexpr int kDecimation = 4;                                // to 2000 samples/s
    static constexpr int kFrameSamples = kSampleRate;                    // one second of input
    static constexpr int kBasebandSamples = kFrameSamples / kDecimation; // 2000
    static constexpr int kLineAverage = 5;                               // z^2 averaged to 400/s
    static constexpr int kLineSamples = kBasebandSamples / kLineAverage; // 100
    static constexpr int kPhaseSegments = 20;                            // of 50 ms
    // Offsets from the reference that the line measures: z^2 averaged to 400 samples/s
    // spans +-200 Hz, which z^2 itself extends to the low-pass's +-900 Hz; a carrier is
    // taken within +-kCaptureHz, where the averaging still keeps most of the line.
    static constexpr double kCaptureHz = 150.0;

    CCarrierLine();
    ~CCarrierLine();
    CCarrierLine(const CCarrierLine&) = delete;
    CCarrierLine& operator=(const CCarrierLine&) = delete;

    // Starts over: sample count 0, a new second from the next sample, at dReferenceHz.
    void Start(double dReferenceHz);
    // Begins a new second from the next sample with the oscillator at dReferenceHz.
    void Restart(double dReferenceHz);

    // Feeds nSamples samples on the 16-bit scale. Returns true when a second ended within
    // them; Last() then holds its measure. At most one second ends per call of up to
    // kFrameSamples samples. After a second with a line the reference moves onto it.
    bool Feed(const double* pSamples, int nSamples);

    const SCarrierMeasure& Last() const { return m_Last; }
    double ReferenceHz() const { return m_dReferenceHz; }
    long long SamplesFed() const { return m_nSamplesFed; }

    // The fraction of the beacon's power that passes the low-pass, and the low-pass's
    // noise-equivalent bandwidth as a fraction of the sample rate (sum of squared taps
    // at unit gain): what turns baseband powers into C and N0.
    double SignalFraction() const { return m_dSignalFraction; }

private:
    void Measure();
    double LinePower(double dHz) const;
    double GridPeakHz();
    double ResolveAlias(double dAveragedHz) const;
    void SetReference(double dReferenceHz);

    double m_dReferenceHz = BeaconFormat::kRestingFrequencyHz;
    double m_dPhase = 0.0;
    double m_dPhaseStep = 0.0;
    // cos and sin of the phase, and of its step, for the rotating phasor.
    double m_dCos = 1.0;
    double m_dSin = 0.0;
    double m_dStepCos = 1.0;
    double m_dStepSin = 0.0;
    int m_nSinceResync = 0;
    long long m_nSamplesFed = 0;

    const double* m_pTapPairs = nullptr; // low-pass, unit gain at 0 Hz, each tap twice (shared)
    std::unique_ptr<std::complex<double>[]> m_pLine; // delay line, twice over
    int m_nLineIdx = 0;
    int m_nPhaseOfFour = 0; // input samples since the last decimated output
    double m_dTapPower = 0.0;
    double m_dSignalFraction = 1.0;
    // The low-pass's power response at each whole hertz from -kSampleRate / 2.
    const double* m_pResponse = nullptr; // shared
    // The carrier's mirror image in the low-pass at the reference, over its own part.
    double m_dImageFraction = 0.0;
    double m_dImageReferenceHz = -1.0;

    std::unique_ptr<std::complex<double>[]> m_pBaseband;        // one second of z
    std::unique_ptr<std::complex<double>[]> m_pBasebandSquared; // z^2 of the same
    std::unique_ptr<std::complex<double>[]> m_pSquared;         // z^2 averaged, kLineSamples
    // The line's periodogram on the whole grid at once: z^2 averaged, zero-padded.
    CComplexFft m_GridFft;
    std::unique_ptr<std::complex<double>[]> m_pGrid;
    int m_nBaseband = 0;

    SCarrierMeasure m_Last;
};
