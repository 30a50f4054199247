// The beacon's carrier-to-noise density over the last seconds, for the tracker's
// seconds and for a block's or a coded frame's Eb/N0.
//
// The pair sums (PairSpectrum.h) of each second are kept for kSeconds seconds; a figure
// over several seconds adds their sums and estimates once (CarrierToNoise.h), which is
// steadier than averaging the seconds' own figures. Nothing is measured while the
// tracker has no carrier: the mixing needs its frequency.
#pragma once

#include "CarrierToNoise.h"
#include "PairSpectrum.h"

class CSignalQuality
{
public:
    static constexpr int kSeconds = 16;
    // Figures beyond these say only that the beacon is at least this strong: the mirror
    // image of a broad spectrum and the passband's edges leave less below the noise than
    // a finer figure would need.
    static constexpr double kHighestEbN0Db = BeaconFormat::kHighestEbN0Db;
    static constexpr double kBitsPerSecondDb = BeaconFormat::kBitRateDb;
    static constexpr double kHighestCn0DbHz = kHighestEbN0Db + kBitsPerSecondDb;
    static constexpr double kNotMeasured = -99.0;
    // How far beyond the ceiling a figure across a passband edge must read to be taken
    // for "at least the ceiling".
    static constexpr double kEdgeMarginDb = 10.0;

    // A new reception: nothing kept.
    void Start();

    // Audio of the second under way, mixed at the carrier; dCarrierHz <= 0 (no carrier)
    // measures nothing and starts the pairs anew when a carrier comes back.
    void Feed(const double* pSamples, int nSamples, double dCarrierHz);

    // Closes the second under way.
    void EndSecond();

    // C/N0 in dB-Hz over the last nSeconds closed seconds, at most kHighestCn0DbHz;
    // kNotMeasured when they hold too little or no carrier stands out.
    double Cn0DbHz(int nSeconds);

    // The same as Eb/N0 in dB, at most kHighestEbN0Db.
    double EbN0Db(int nSeconds);

private:
    CPairSpectrum m_Spectrum;
    CCarrierToNoise m_Estimator;
    SPairSums m_Current;
    SPairSums m_Seconds[kSeconds];
    SPairSums m_Combined;
    int m_nHistory = 0; // closed seconds kept, up to kSeconds
    int m_nNext = 0;    // where the next closed second goes
    bool m_bMixing = false;
};
