#include "spectrum/CarrierTemplate.h"
#include "spectrum/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<double> Spikes(std::initializer_list<int> bins)
{
    std::vector<double> spectrum(CSpectrum::kBins, 0.0);
    for (int bin : bins)
        spectrum[bin] = 1.0;
    return spectrum;
}

struct SSearch
{
    int nHz;
    std::array<double, kAfcTableLength> table{}; // 0 where the search writes nothing
};

SSearch Search(const std::vector<double>& spectrum)
{
    SSearch search;
    search.nHz = CSpectrum::SearchCarrier(spectrum.data(), search.table.data());
    return search;
}

} // namespace

TEST(CarrierTemplate, HoldsTheBeaconShape)
{
    const double* t = CarrierTemplate();
    EXPECT_DOUBLE_EQ(t[0], 0.362245);
    EXPECT_DOUBLE_EQ(t[55], 7.63627); // the largest entry
    EXPECT_DOUBLE_EQ(t[144], 7.59787);
    EXPECT_DOUBLE_EQ(t[149], 5.2456);
    EXPECT_DOUBLE_EQ(t[150], 5.2456);
    EXPECT_DOUBLE_EQ(t[151], 7.584);
    EXPECT_DOUBLE_EQ(t[199], 0.363721);

    // Sum of the published 200 values: catches a dropped, doubled or mistyped entry.
    double dSum = 0.0;
    for (int i = 0; i < kCarrierTemplateLength; ++i)
    {
        EXPECT_GT(t[i], 0.0) << i;
        dSum += t[i];
    }
    EXPECT_NEAR(dSum, 766.184111, 1e-9);
}

TEST(CarrierPeak, ZeroSpectrumFindsNoCarrier)
{
    CSpectrum spectrum;
    EXPECT_EQ(spectrum.FindCarrierPeak(), -1); // a fresh analyser's average is all 0

    std::array<double, kAfcTableLength> table{};
    table.fill(-1.0);
    spectrum.CopyCorrelationTable(table.data());
    for (int j = 0; j < kAfcTableLength; ++j)
        EXPECT_EQ(table[j], 0.0) << j;
}

// A lone peak at bin p matches best where the template's largest entry (t = 55)
// meets it, so the best start bin is p - 55; there the correlation falls off far
// more three bins away (T[52], T[58]) than six bins away (T[49], T[61]). At the ends
// of the search range the missing neighbours count as 0, which makes B too large:
// at start bin 13, A = 2 T[55] - T[52] = 11.38 and B = 2 T[55] - T[49] = 7.89.
struct SpikeCase
{
    int nSpikeBin;
    int nStartBin;
    int nExpectedHz;
};

class CarrierSpike : public testing::TestWithParam<SpikeCase>
{
};

TEST_P(CarrierSpike, ReportsTheMiddleOfTheBestWindow)
{
    const SpikeCase& c = GetParam();
    const std::vector<double> spectrum = Spikes({c.nSpikeBin});

    const SSearch search = Search(spectrum);
    EXPECT_EQ(search.nHz, c.nExpectedHz);

    // Every written entry is the correlation at that start bin: here just the one
    // template value that lines up with the spike.
    const double* t = CarrierTemplate();
    const auto& table = search.table;
    for (int j = 0; j < kAfcTableLength; ++j)
    {
        const int nOffset = c.nSpikeBin - j;
        const bool bWritten = j >= 13 && j <= 229;
        const double dExpected =
            (bWritten && nOffset >= 0 && nOffset < kCarrierTemplateLength) ? t[nOffset] : 0.0;
        EXPECT_EQ(table[j], dExpected) << "start bin " << j;
    }
    EXPECT_EQ(std::max_element(table.begin(), table.end()) - table.begin(), c.nStartBin);
}

INSTANTIATE_TEST_SUITE_P(Spikes, CarrierSpike,
                         testing::Values(SpikeCase{155, 100, 1562}, SpikeCase{75, 20, 937},
                                         SpikeCase{255, 200, 2343}, SpikeCase{68, 13, -1},
                                         SpikeCase{284, 229, -1}),
                         [](const testing::TestParamInfo<SpikeCase>& info)
                         { return "SpikeAtBin" + std::to_string(info.param.nSpikeBin); });

TEST(CarrierPeak, EqualMaximaKeepTheLowerStartBin)
{
    // Spikes 200 bins apart never share a window, so start bins 20 and 220 see
    // exactly the same correlation pattern around them; both pass the sharpness test.
    const SSearch search = Search(Spikes({75, 275}));
    EXPECT_EQ(search.nHz, 937);

    const auto& table = search.table;
    EXPECT_EQ(table[20], table[220]);
}

TEST(CarrierPeak, TemplateShapedSpectrumIsNotSharpEnough)
{
    // The template itself at bins 100..299 matches best at start bin 100, but its own
    // autocorrelation falls off more slowly at three bins than the test demands:
    // A = 2R(0) - 2R(3) = 1722.06, B = 2R(0) - 2R(6) = 967.53, and 2.3 B > A.
    std::vector<double> spectrum(CSpectrum::kBins, 0.0);
    for (int t = 0; t < kCarrierTemplateLength; ++t)
        spectrum[100 + t] = CarrierTemplate()[t];

    const SSearch search = Search(spectrum);
    EXPECT_EQ(search.nHz, -1);

    const auto& table = search.table;
    for (int j = 13; j <= 229; ++j)
    {
        if (j != 100)
        {
            EXPECT_LT(table[j], table[100]) << j;
        }
    }
    EXPECT_NEAR(2 * table[100] - table[103] - table[97], 1722.0636631150019, 1e-9);
    EXPECT_NEAR(2 * table[100] - table[106] - table[94], 967.5312616969209, 1e-9);
}

TEST(CarrierPeak, BroadHumpIsNoCarrier)
{
    std::vector<double> spectrum(CSpectrum::kBins, 0.0);
    for (int k = 150; k <= 350; ++k)
        spectrum[k] = 1.0;
    EXPECT_EQ(Search(spectrum).nHz, -1);
}

TEST(CarrierPeak, OnlyStartBins13To229AreWritten)
{
    // Every bin non-zero, so an entry written outside 13..229 would show.
    const SSearch search = Search(std::vector<double>(CSpectrum::kBins, 1.0));
    EXPECT_EQ(search.nHz, -1); // flat: no structure

    const auto& table = search.table;
    for (int j = 0; j <= 12; ++j)
        EXPECT_EQ(table[j], 0.0) << j;
    EXPECT_EQ(table[230], 0.0);
    for (int j = 13; j <= 229; ++j)
        EXPECT_NEAR(table[j], 766.184111, 1e-9) << j;
}

// The decision rule worked through independently on random spectra (a noise floor
// with a few peaks), which land on both sides of the sharpness threshold.
TEST(CarrierPeak, AgreesWithPlainCorrelationOnRandomSpectra)
{
    const double* t = CarrierTemplate();
    std::mt19937 rng(20240601);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> peakBin(13, 428), peakCount(1, 3);
    const double floors[] = {0.1, 1.0, 3.0};
    int nAccepted = 0, nRejected = 0;

    for (int nCase = 0; nCase < 200; ++nCase)
    {
        std::vector<double> spectrum(CSpectrum::kBins);
        const double dFloor = floors[nCase % 3];
        for (double& v : spectrum)
            v = dFloor * unit(rng);
        for (int n = peakCount(rng); n > 0; --n)
            spectrum[peakBin(rng)] += 40.0 * unit(rng);

        std::array<double, kAfcTableLength> corr{};
        int nBest = -1;
        for (int j = 13; j <= 229; ++j)
        {
            for (int k = 0; k < kCarrierTemplateLength; ++k)
                corr[j] += spectrum[j + k] * t[k];
            if (nBest < 0 || corr[j] > corr[nBest])
                nBest = j;
        }
        const auto at = [&corr](int j) { return (j >= 13 && j <= 229) ? corr[j] : 0.0; };
        const double a = 2 * corr[nBest] - at(nBest + 3) - at(nBest - 3);
        const double b = 2 * corr[nBest] - at(nBest + 6) - at(nBest - 6);
        if (std::abs(2.3 * b - a) < 1e-9 * std::abs(a)) // too close to call
            continue;
        const int nExpected = 2.3 * b < a ? static_cast<int>((nBest + 100) * 7.8125) : -1;
        (nExpected < 0 ? nRejected : nAccepted)++;

        SCOPED_TRACE(nCase);
        const SSearch search = Search(spectrum);
        EXPECT_EQ(search.nHz, nExpected);
        const auto& table = search.table;
        for (int j = 0; j < kAfcTableLength; ++j)
            EXPECT_NEAR(table[j], corr[j], 1e-12 * corr[j]) << j;
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(nAccepted, 20);
    EXPECT_GT(nRejected, 20);
}
