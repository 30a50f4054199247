// The carrier search on the averaged spectrum of the beacon as the generator sends it.
// The search runs while the receiver looks for the signal, which the beacon helps by
// sending idle bytes: their line spectrum is what the carrier template describes.
#include "BeaconSignal.h"
#include "spectrum/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST(BeaconCarrier, PeakSearchFindsTheGeneratedCarrierWithinTwoBins)
{
    const double kBinHz = 8000.0 / 1024.0;
    for (double dCarrier : {1100.0, 1237.0, 1600.0, 1604.0, 2000.0, 2300.0})
    {
        SBeaconOptions options;
        options.dCarrierHz = dCarrier;
        options.bNoise = true;
        options.dEbN0Db = 14.0;
        options.bSsbPassband = true;
        options.nIdleBefore = 600;
        const std::vector<int16_t> signal = SynthesizeBeacon({}, options);

        CSpectrum spectrum;
        spectrum.SetParams(15, 255.0, 20); // the desktop receiver's setting
        std::vector<double> block(CSpectrum::kBlockSamples);
        // Ten seconds of idle bytes.
        for (size_t nPos = 0; nPos + block.size() <= 80000; nPos += block.size())
        {
            for (size_t n = 0; n < block.size(); ++n)
                block[n] = signal[nPos + n];
            spectrum.AnalyseBlock(block.data());
        }
        const int nFound = spectrum.FindCarrierPeak();
        ASSERT_GT(nFound, 0) << dCarrier;
        EXPECT_LE(std::abs(nFound - dCarrier), 2 * kBinHz) << dCarrier;
    }
}

TEST(BeaconCarrier, NoiseAloneShowsNoCarrier)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 10.0;
    options.bSsbPassband = true;
    options.nTimingOffset = 80000;
    options.nIdleBefore = 0;
    std::vector<int16_t> signal = SynthesizeBeacon({}, options);

    CSpectrum spectrum;
    spectrum.SetParams(15, 255.0, 20);
    std::vector<double> block(CSpectrum::kBlockSamples);
    for (size_t nPos = 0; nPos + block.size() <= 80000; nPos += block.size())
    {
        for (size_t n = 0; n < block.size(); ++n)
            block[n] = signal[nPos + n];
        spectrum.AnalyseBlock(block.data());
    }
    EXPECT_EQ(spectrum.FindCarrierPeak(), -1);
}

} // namespace
