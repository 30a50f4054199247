// Spectra of the audio around the beacon's carrier, in the pairs that carry its power.
//
// The beacon is BPSK: mixed down at its carrier, its envelope is real, so its spectrum at
// an offset f above the carrier is the complex conjugate of the one at f below, turned by
// twice the carrier's phase, whatever the data and whatever a transmitter's filter did to
// it. A receiver's passband scales the two sides by gains of its own, but the relation
// stays linear; noise has no such relation. So each bin predicted from its mirror bin
// leaves the noise behind: that residual, the pair's products and the powers are what
// this class accumulates, segment by segment, for the estimator in NoiseFloor.h.
//
// The audio is mixed with a rotating phasor at the frequency the caller gives (the
// tracker's carrier) and cut into segments of kBins samples. Each segment's one transform
// gives the Hann-windowed spectrum and, from the same bins, the spectrum under the Hann
// window's derivative: a passband edge whose gain or delay changes within a bin's width
// leaks into that second spectrum, and predicting from both keeps the edge's leakage out
// of the residual. Twice the carrier's phase comes from the pairs themselves, summed over
// the bins whose pairs the beacon dominates and over kDelay segments either side; a bin's
// own pair and its neighbours, whose noise the Hann window shares, are left out of the
// phase used for it. A segment is therefore added kDelay segments after it ends.
//
// All arrays are members; feeding allocates nothing.
#pragma once

#include "format/BeaconFormat.h"
#include "spectrum/ComplexFft.h"

#include <complex>

// Sums over the segments of a stretch of audio, per bin of the carrier-centred transform
// (bin j at offset j * kBinHz from the carrier, j >= kBins / 2 standing for j - kBins).
struct SPairSums
{
    static constexpr int kBins = 256;
    static constexpr int kHalf = kBins / 2;
    static_assert((kBins & (kBins - 1)) == 0, "a bin's mirror is taken with a mask");

    int nSegments = 0;
    double dCarrierHz = 0.0;    // the mixing frequency of the last segment
    double dPower[kBins] = {};  // sum |Y|^2, Y the Hann-windowed bin
    double dPowerD[kBins] = {}; // sum |Yd|^2, Yd under the window's derivative
    // sum Y conj(Yd) of the same bin, real and imaginary parts
    double dCrossDRe[kBins] = {};
    double dCrossDIm[kBins] = {};
    // sum conj(u) Y(j) Yd(-j), u the carrier's doubled phase as a unit phasor
    double dPredictDRe[kBins] = {};
    double dPredictDIm[kBins] = {};
    // sum conj(u) Y(j) Y(-j), the same for j and -j: index 0..kHalf
    std::complex<double> pair[kHalf + 1] = {};
    // the same with the bin's own neighbourhood left out of u: index 0..kHalf
    std::complex<double> pairOwnOut[kHalf + 1] = {};

    void Clear();
    void Add(const SPairSums& other);
};

class CPairSpectrum
{
public:
    static constexpr int kBins = SPairSums::kBins;
    static constexpr int kHalf = SPairSums::kHalf;
    static constexpr double kBinHz = static_cast<double>(BeaconFormat::kSampleRate) / kBins;
    static constexpr int kDelay = 2; // segments either side in the phase of the pairs

    CPairSpectrum();
    CPairSpectrum(const CPairSpectrum&) = delete;
    CPairSpectrum& operator=(const CPairSpectrum&) = delete;

    // Forgets the segments not yet added: the next ones start a new stretch.
    void Start();

    // Mixes nSamples samples at dCarrierHz (the phase runs on across calls and changes of
    // frequency) and adds each segment, once its neighbours have come, to *pSums.
    void Feed(const double* pSamples, int nSamples, double dCarrierHz, SPairSums* pSums);

    // The offset of bin j from the carrier, in hertz (negative from kHalf + 1 on).
    static double OffsetHz(int j) { return (j <= kHalf ? j : j - kBins) * kBinHz; }

private:
    static constexpr int kRing = 2 * kDelay + 1;

    void EndSegment(SPairSums* pSums);
    void AddMiddle(SPairSums* pSums);
    void ChooseReferenceBins(double dCarrierHz);

    CComplexFft m_Fft;
    std::complex<double> m_Segment[kBins] = {};
    std::complex<double> m_Transform[kBins] = {};
    int m_nFill = 0;
    std::complex<double> m_Phasor{1.0, 0.0};
    std::complex<double> m_Step{1.0, 0.0};
    double m_dStepHz = -1.0;
    std::complex<double> m_SegmentStep{1.0, 0.0};
    bool m_bSkipNext = false;

    // The last kRing segments' spectra (real and imaginary parts apart, so that the loops
    // over bins vectorise), pair products and phase sums.
    double m_YRe[kRing][kBins] = {};
    double m_YIm[kRing][kBins] = {};
    double m_YdRe[kRing][kBins] = {};
    double m_YdIm[kRing][kBins] = {};
    std::complex<double> m_Q[kRing][kHalf + 1] = {};
    std::complex<double> m_R[kRing] = {};
    // Running sums over the ring: of m_R, and of each leading pair's products.
    std::complex<double> m_ReferenceSum = 0.0;
    std::complex<double> m_PairSum[kHalf + 1] = {};
    double m_dSegmentHz[kRing] = {};
    int m_nNewest = -1; // ring index of the newest segment
    int m_nHeld = 0;    // segments in the ring

    bool m_bReference[kHalf + 1] = {}; // pairs the beacon's own spectrum dominates
    double m_dReferenceHz = -1.0;
};
