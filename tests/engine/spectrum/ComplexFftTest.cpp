// The transform against the direct sum it stands for, at lengths that exercise each kind
// of stage and their mixtures.
#include "spectrum/ComplexFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using Complex = std::complex<double>;

std::vector<Complex> DirectDft(const std::vector<Complex>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<Complex> out(n);
    for (int m = 0; m < n; ++m)
    {
        Complex sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += x[k] * std::polar(1.0, -2.0 * std::numbers::pi * ((1LL * m * k) % n) / n);
        out[m] = sum;
    }
    return out;
}

class ComplexFftLength : public ::testing::TestWithParam<int>
{
};

TEST_P(ComplexFftLength, MatchesTheDirectSum)
{
    const int n = GetParam();
    std::mt19937 rng(static_cast<unsigned>(n));
    std::normal_distribution<double> gauss;
    std::vector<Complex> x(n);
    for (Complex& z : x)
        z = Complex(gauss(rng), gauss(rng));
    const std::vector<Complex> expected = DirectDft(x);

    CComplexFft fft(n);
    ASSERT_EQ(fft.Length(), n);
    std::vector<Complex> out(n);
    fft.Transform(x.data(), out.data());
    double dWorst = 0.0;
    for (int m = 0; m < n; ++m)
        dWorst = std::max(dWorst, std::abs(out[m] - expected[m]));
    EXPECT_LT(dWorst, 1e-9 * std::sqrt(static_cast<double>(n))) << "length " << n;

    // In place gives the same, and the input of a second call is not mixed with the first's.
    std::vector<Complex> inPlace = x;
    fft.Transform(inPlace.data(), inPlace.data());
    for (int m = 0; m < n; ++m)
        EXPECT_EQ(inPlace[m], out[m]) << "length " << n << " bin " << m;
}

// 1: nothing to do; 2, 4, 8, 64: the power-of-two stages; 3, 5, 7, 11: one direct stage;
// 100 and 1600: fours and fives (1600 at 400 samples/s is a quarter-hertz grid);
// 60, 90, 98: every kind together.
INSTANTIATE_TEST_SUITE_P(Lengths, ComplexFftLength,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 11, 60, 64, 90, 98, 100, 1600));

TEST(ComplexFft, ZeroPaddedToneLandsOnItsBin)
{
    // 100 samples of a tone at bin 37 of a 1600-point grid, zero-padded: the peak is there
    // and carries the whole sum.
    constexpr int kN = 1600, kUsed = 100, kBin = 37;
    std::vector<Complex> x(kN);
    for (int k = 0; k < kUsed; ++k)
        x[k] = std::polar(1.0, 2.0 * std::numbers::pi * kBin * k / kN);
    CComplexFft fft(kN);
    std::vector<Complex> out(kN);
    fft.Transform(x.data(), out.data());
    int nPeak = 0;
    for (int m = 1; m < kN; ++m)
        if (std::norm(out[m]) > std::norm(out[nPeak]))
            nPeak = m;
    EXPECT_EQ(nPeak, kBin);
    EXPECT_NEAR(std::abs(out[kBin]), kUsed, 1e-9);
}

} // namespace
