#include "spectrum/Spectrum.h"
#include "spectrum/CarrierTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kBlock = 1024;
constexpr int kSentinel = -7;
const double kPi = std::acos(-1.0);

using Block = std::vector<double>;
using Display = std::array<int, 1024>;

Block Noise(unsigned nSeed, double dAmplitude)
{
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> dist(-dAmplitude, dAmplitude);
    Block x(kBlock);
    for (double& v : x)
        v = dist(rng);
    return x;
}

// Sine of the given amplitude at a (possibly fractional) bin frequency.
Block AddTone(Block x, double dBin, double dAmplitude, double dPhase = 0.0)
{
    for (int n = 0; n < kBlock; ++n)
        x[n] += dAmplitude * std::sin(2.0 * kPi * dBin * n / kBlock + dPhase);
    return x;
}

Block MultiTone()
{
    Block x = Noise(11, 3.0);
    x = AddTone(x, 41.5, 2500.0);
    x = AddTone(x, 155.0, 20000.0, 0.3);
    x = AddTone(x, 160.25, 900.0, 1.1);
    x = AddTone(x, 333.7, 6000.0, 2.0);
    x = AddTone(x, 470.0, 150.0);
    return x;
}

// Power of bins 0..511 by the plain DFT of the Hann-windowed (period 1023) block.
std::vector<double> DirectPowers(const Block& x)
{
    std::vector<double> cosTable(kBlock), sinTable(kBlock), y(kBlock);
    for (int m = 0; m < kBlock; ++m)
    {
        cosTable[m] = std::cos(2.0 * kPi * m / kBlock);
        sinTable[m] = std::sin(2.0 * kPi * m / kBlock);
    }
    for (int n = 0; n < kBlock; ++n)
        y[n] = (0.5 - 0.5 * std::cos(2.0 * kPi * n / 1023.0)) * x[n];

    std::vector<double> power(CSpectrum::kBins);
    for (int k = 0; k < CSpectrum::kBins; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < kBlock; ++n)
        {
            re += y[n] * cosTable[(n * k) % kBlock];
            im += y[n] * sinTable[(n * k) % kBlock];
        }
        power[k] = re * re + im * im;
    }
    return power;
}

// The display mode an nRefDb selects, and the factor from value to output.
struct Mode
{
    bool bLog;
    double dRef; // bels
    double Scale(double dFullScale) const { return dFullScale / (10.0 - dRef); }
};

// One bin's contribution: bels above the floor less the reference, or the scaled
// fourth root of the power; below 0 it counts as 0.
double BinValue(double dPower, const Mode& mode)
{
    const double v = mode.bLog ? std::log10(dPower + 7036.445) - 3.8473533 - mode.dRef
                               : std::pow(dPower, 0.25) / 289.626;
    return std::max(v, 0.0);
}

// Averaged values after the given blocks, starting from 0, new weight 1/nCount.
std::vector<double> ReferenceAverage(const std::vector<Block>& blocks, const Mode& mode, int nCount)
{
    std::vector<double> average(CSpectrum::kBins, 0.0);
    for (const Block& x : blocks)
    {
        const std::vector<double> power = DirectPowers(x);
        for (int k = 1; k < CSpectrum::kBins; ++k)
            average[k] = (1.0 - 1.0 / nCount) * average[k] + BinValue(power[k], mode) / nCount;
    }
    return average;
}

Display Read(const CSpectrum& spectrum, int nFirst, int nLast, int* pFlag = nullptr)
{
    Display out;
    out.fill(kSentinel);
    const int nFlag = spectrum.GetDisplayData(nFirst, nLast, out.data());
    if (pFlag)
        *pFlag = nFlag;
    return out;
}

// Output is the scaled average truncated: scaled - out lies in [0, 1) up to rounding.
void ExpectDisplayMatches(const Display& out, const std::vector<double>& average, double dScale)
{
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[256], out[255]);
    for (int k = 1; k < CSpectrum::kBins; ++k)
    {
        if (k == 256) // not taken from the transform
            continue;
        const double dExcess = average[k] * dScale - out[k];
        EXPECT_GE(dExcess, -1e-3) << "bin " << k;
        EXPECT_LT(dExcess, 1.0 + 1e-3) << "bin " << k;
    }
}

void ExpectAllZero(const Display& out, int nLast = CSpectrum::kBins - 1)
{
    for (int k = 0; k <= nLast; ++k)
        EXPECT_EQ(out[k], 0) << "bin " << k;
}

struct RefCase
{
    int nRefDb;
    Mode mode;
};

class SpectrumRef : public testing::TestWithParam<RefCase>
{
};

// Count 1 and a large full scale: each output resolves the bin's value to about 1e-7.
TEST_P(SpectrumRef, EveryBinMatchesDirectDft)
{
    const RefCase& c = GetParam();
    const double dFullScale = 1e8;
    for (const Block& x : {Noise(1, 30000.0), MultiTone()})
    {
        CSpectrum spectrum;
        spectrum.SetParams(1, dFullScale, c.nRefDb);
        spectrum.AnalyseBlock(x.data());
        ExpectDisplayMatches(Read(spectrum, 0, 511), ReferenceAverage({x}, c.mode, 1),
                             c.mode.Scale(dFullScale));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SpectrumRef,
                         testing::Values(RefCase{0, {false, 0.0}}, RefCase{5, {true, 0.0}},
                                         RefCase{9, {true, 0.0}}, RefCase{10, {true, 1.0}},
                                         RefCase{20, {true, 2.0}}, RefCase{99, {true, 9.9}},
                                         RefCase{100, {true, 0.0}}, RefCase{-20, {true, 0.0}}),
                         [](const testing::TestParamInfo<RefCase>& info)
                         {
                             const int n = info.param.nRefDb;
                             return "RefDb" + std::string(n < 0 ? "Minus" : "") +
                                    std::to_string(n < 0 ? -n : n);
                         });

TEST(Spectrum, AveragesWithNewWeightOneOverCount)
{
    const std::vector<Block> blocks = {Noise(2, 20000.0), MultiTone(), Noise(3, 800.0)};
    const struct
    {
        int nCount;
        int nRefDb;
        Mode mode;
    } cases[] = {{4, 20, {true, 2.0}}, {3, 0, {false, 0.0}}};

    for (const auto& c : cases)
    {
        CSpectrum spectrum;
        spectrum.SetParams(c.nCount, 1e8, c.nRefDb);
        for (const Block& x : blocks)
            spectrum.AnalyseBlock(x.data());
        ExpectDisplayMatches(Read(spectrum, 0, 511), ReferenceAverage(blocks, c.mode, c.nCount),
                             c.mode.Scale(1e8));
    }
}

TEST(Spectrum, FullScaleSineOnBin100ReadsJustBelowFullScale)
{
    // About 9.995 linear or 9.99915 bels: a hair under the 10 that full scale stands for.
    const Block sine = AddTone(Block(kBlock, 0.0), 100.0, 32767.0);
    for (int nRefDb : {0, 20, 5})
    {
        CSpectrum spectrum;
        spectrum.SetParams(1, 255.0, nRefDb);
        spectrum.AnalyseBlock(sine.data());
        EXPECT_EQ(Read(spectrum, 0, 486)[100], 254) << "refDb " << nRefDb;
    }
}

TEST(Spectrum, OverloadFlagDescribesTheLastBlockAlone)
{
    const struct
    {
        double dFirst;  // samples of this value in the first block (0: none)
        double dSecond; // likewise in the second
        int nExpected;
    } cases[] = {
        {0.0, 29491.2, 0},  // the threshold itself is not above it
        {0.0, -32768.0, 0}, // negative excursions never count
        {0.0, 29492.0, 1},  {29492.0, 0.0, 0}, {29492.0, -32768.0, 0}, {32767.0, 29491.3, 1},
    };
    for (const auto& c : cases)
    {
        // At an even and an odd position: the transform takes the samples in pairs.
        Block first(kBlock, 0.0), second(kBlock, 0.0);
        first[300] = first[301] = c.dFirst;
        second[2] = second[1023] = c.dSecond;
        CSpectrum spectrum;
        spectrum.AnalyseBlock(first.data());
        spectrum.AnalyseBlock(second.data());

        int nFlag = -1;
        const Display out = Read(spectrum, 5, 4, &nFlag); // first > last: nothing written
        EXPECT_EQ(nFlag, c.nExpected) << c.dFirst << " then " << c.dSecond;
        for (int v : out)
            ASSERT_EQ(v, kSentinel);
    }
}

TEST(Spectrum, SetParamsClearsOnlyWhenCountOrModeChanges)
{
    const Block x = Noise(5, 15000.0);
    const Mode logNoRef{true, 0.0};
    CSpectrum spectrum;

    // Analysed with the construction defaults: count 10, log values, no reference.
    spectrum.AnalyseBlock(x.data());
    const std::vector<double> defaults = ReferenceAverage({x}, logNoRef, 10);

    // Same count and mode as before: the average stays, only the scale changes.
    spectrum.SetParams(10, 1e8, 20);
    ExpectDisplayMatches(Read(spectrum, 0, 511), defaults, 1e8 / 8.0);
    spectrum.SetParams(10, 2e8, 30);
    ExpectDisplayMatches(Read(spectrum, 0, 511), defaults, 2e8 / 7.0);

    spectrum.SetParams(15, 2e8, 30); // count changed
    ExpectAllZero(Read(spectrum, 0, 511));

    spectrum.AnalyseBlock(x.data());
    spectrum.SetParams(15, 1e8, 0); // log to linear
    ExpectAllZero(Read(spectrum, 0, 511));

    spectrum.AnalyseBlock(x.data());
    spectrum.SetParams(15, 5e7, 0);
    ExpectDisplayMatches(Read(spectrum, 0, 511), ReferenceAverage({x}, {false, 0.0}, 15), 5e6);

    spectrum.SetParams(15, 5e7, 40); // linear to log
    ExpectAllZero(Read(spectrum, 0, 511));
}

TEST(Spectrum, CountOfOneOrLessKeepsNoMemory)
{
    const Block a = MultiTone(), b = Noise(7, 25000.0);

    CSpectrum fresh;
    fresh.SetParams(1, 1e8, 20);
    fresh.AnalyseBlock(b.data());
    const Display expected = Read(fresh, 0, 511);

    const struct
    {
        int nCount;
        bool bRepeatClears; // a count of 0 or less never equals the stored 1
    } cases[] = {{1, false}, {0, true}, {-3, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCount);
        CSpectrum spectrum;
        spectrum.SetParams(c.nCount, 1e8, 20);
        spectrum.AnalyseBlock(a.data());
        spectrum.AnalyseBlock(b.data());
        EXPECT_EQ(Read(spectrum, 0, 511), expected);

        spectrum.SetParams(c.nCount, 1e8, 20);
        if (c.bRepeatClears)
            ExpectAllZero(Read(spectrum, 0, 511));
        else
            EXPECT_EQ(Read(spectrum, 0, 511), expected);
    }
}

TEST(Spectrum, DisplayWritesExactlyTheAskedBins)
{
    const Block x = Noise(9, 20000.0);
    CSpectrum spectrum;
    spectrum.SetParams(1, 255.0, 20);
    spectrum.AnalyseBlock(x.data());

    const Display some = Read(spectrum, 10, 20);
    for (int k = 0; k < 1024; ++k)
    {
        if (k >= 10 && k <= 20)
            EXPECT_GT(some[k], 0) << k;
        else
            EXPECT_EQ(some[k], kSentinel) << k;
    }

    // Bins 512 and above lie outside the spectrum.
    const Display all = Read(spectrum, 0, 1023);
    EXPECT_EQ(all[0], 0);
    EXPECT_EQ(all[256], all[255]);
    for (int k = 1; k < 512; ++k)
        EXPECT_GT(all[k], 0) << k;
    for (int k = 512; k < 1024; ++k)
        EXPECT_EQ(all[k], 0) << k;

    const Display high = Read(spectrum, 700, 1023);
    for (int k = 0; k < 1024; ++k)
        EXPECT_EQ(high[k], k < 700 ? kSentinel : 0) << k;
}

TEST(Spectrum, SilenceDecaysAndClearZeroes)
{
    const Block silence(kBlock, 0.0);
    CSpectrum spectrum;
    spectrum.AnalyseBlock(silence.data());
    int nFlag = -1;
    ExpectAllZero(Read(spectrum, 0, 1023, &nFlag), 1023);
    EXPECT_EQ(nFlag, 0);

    // Silence lies just under the log floor, so it adds nothing: the average only
    // loses its 1/N share (count 10 as at construction).
    spectrum.SetParams(10, 1e8, 5);
    const Block x = Noise(4, 30000.0);
    spectrum.AnalyseBlock(x.data());
    const std::vector<double> loud = ReferenceAverage({x}, {true, 0.0}, 10);
    ExpectDisplayMatches(Read(spectrum, 0, 511), loud, 1e7);

    spectrum.AnalyseBlock(silence.data());
    std::vector<double> decayed = loud;
    for (double& v : decayed)
        v *= 0.9;
    ExpectDisplayMatches(Read(spectrum, 0, 511), decayed, 1e7);

    spectrum.Clear();
    ExpectAllZero(Read(spectrum, 0, 511, &nFlag));
    EXPECT_EQ(nFlag, 0);
}

TEST(Spectrum, FindCarrierPeakSearchesTheAveragedSpectrum)
{
    // A lone strong tone with a little noise under it, in the application's setting.
    const Block x = AddTone(Noise(12, 3.0), 155.0, 20000.0, 0.3);
    CSpectrum spectrum;
    spectrum.SetParams(1, 255.0, 20);
    spectrum.AnalyseBlock(x.data());

    const std::vector<double> average = ReferenceAverage({x}, {true, 2.0}, 1);
    std::array<double, kAfcTableLength> expected{};
    const int nExpected = CSpectrum::SearchCarrier(average.data(), expected.data());
    ASSERT_NE(nExpected, -1); // the case must exercise the accepting branch

    EXPECT_EQ(spectrum.FindCarrierPeak(), nExpected);
    std::array<double, kAfcTableLength> table{};
    spectrum.CopyCorrelationTable(table.data());
    for (int j = 0; j < kAfcTableLength; ++j)
        EXPECT_NEAR(table[j], expected[j], 1e-9 * std::abs(expected[j])) << j;
}

TEST(Spectrum, EachAnalyserKeepsItsOwnCorrelationTable)
{
    // Two receivers in one process: the search of one must not rewrite the table that
    // the other dumps.
    CSpectrum loud;
    loud.SetParams(1, 255.0, 20);
    loud.AnalyseBlock(AddTone(Noise(12, 3.0), 155.0, 20000.0, 0.3).data());
    ASSERT_NE(loud.FindCarrierPeak(), -1);
    std::array<double, kAfcTableLength> before{};
    loud.CopyCorrelationTable(before.data());

    CSpectrum quiet; // never analysed: its average is all 0
    EXPECT_EQ(quiet.FindCarrierPeak(), -1);

    std::array<double, kAfcTableLength> quietTable{}, loudTable{};
    quiet.CopyCorrelationTable(quietTable.data());
    loud.CopyCorrelationTable(loudTable.data());
    for (int j = 0; j < kAfcTableLength; ++j)
    {
        EXPECT_EQ(quietTable[j], 0.0) << j;
        EXPECT_EQ(loudTable[j], before[j]) << j;
    }
}

} // namespace
