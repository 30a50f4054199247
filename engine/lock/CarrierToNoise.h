// The beacon's carrier power over noise density, from the pair sums of a stretch of audio
// (PairSpectrum.h), whatever the transmitter's filter and the receiver's passband.
//
// Every bin's power is signal plus noise; the noise density under it, the floor, is what
// has to be known. Each bin predicted from its mirror bin (two regressors: the mirror under
// the Hann window and under its derivative) leaves a residual that is noise, and the
// fraction of the bin's power it leaves says how much of the bin is signal. Where the
// beacon is weak that fraction is read more steadily from the pair's product along the
// carrier's phase. Either way a bin's floor estimate can only be too high: the beacon's
// power that its audio frequency also receives from the mirror image of its spectrum
// (across 0 Hz or half the sample rate) does not cancel, nor does all of a steep passband
// edge. So the floor is the smooth lower envelope of the bins' estimates in audio
// frequency: an asymmetric least-squares fit of their logarithms with a penalty on
// curvature, trusting weak bins more than strong ones, then refitted to the estimates
// within three standard deviations above it.
//
// The carrier-to-noise ratio is then the sum over all bins of power over floor, less one,
// times the bandwidth each bin stands for: the beacon's whole power, also what lies where
// the passband attenuates it, as long as noise was added before the passband. Where a
// passband edge runs through the beacon's main lobes (a floor changing by more than 6 dB
// under them) the mirror bins no longer cancel; the ratio then reads low, and says so.
//
// What this cannot see: noise under the beacon's own mirror image. A transmitter keyed
// without any filter and recorded without one either (as a generator writes it, sample by
// sample) has far sidelobes that the sampling folds back across 0 Hz and half the sample
// rate onto every audio frequency; the stronger such a beacon, the more that image hides
// the noise, and its figures read low (about 1.5 dB at 16 dB Eb/N0) or, where the floor
// under the lobes no longer holds together, not at all. Real receivers band-limit what
// they sample, and real transmitters filter what they key.
//
// All arrays are members; an estimate allocates nothing.
#pragma once

#include "PairSpectrum.h"

class CCarrierToNoise
{
public:
    static constexpr int kBins = SPairSums::kBins;
    // Fewer segments than this measure nothing.
    static constexpr int kFewestSegments = 8;

    // C/N0 of the stretch the sums cover, as a ratio in hertz; 0 or less when nothing
    // stands above the noise or there are too few segments. *pEdge tells whether a
    // passband edge runs through the beacon: the ratio is then only a lower bound.
    double RatioHz(const SPairSums& sums, bool* pEdge);

private:
    void SortByAudioFrequency(double dCarrierHz);
    double FloorSpreadUnderLobes(double dCarrierHz) const;
    void EstimateBinFloors(const SPairSums& sums);
    void FitFloor(int nSegments);
    void BuildCurvature();
    void Solve(const double* pWeights, const double* pValues, double dRidge, double* pOut);

    // Per bin, in transform order.
    double m_dAudioHz[kBins] = {};
    double m_dBinFloor[kBins] = {}; // the bin's noise estimate (an upper bound)
    double m_dBinSnr[kBins] = {};   // the bin's own signal over noise, for its weight
    // In audio-frequency order.
    int m_nOrder[kBins] = {};
    double m_dLogFloor[kBins] = {};
    double m_dTrust[kBins] = {};
    double m_dWeight[kBins] = {};
    double m_dFit[kBins] = {};
    bool m_bAbove[kBins] = {};
    bool m_bWithin[kBins] = {};
    // The curvature penalty's five bands and the banded factorisation's work.
    double m_dBand0[kBins] = {};
    double m_dBand1[kBins] = {};
    double m_dBand2[kBins] = {};
    double m_dDiag[kBins] = {};
    double m_dLower1[kBins] = {};
    double m_dLower2[kBins] = {};
    double m_dWork[kBins] = {};
};
