// The carrier phase tracker on a symbol-level model of the beacon: BPSK symbols at 400 per
// second, a frequency offset with drift, oscillator phase noise as a Wiener process and
// complex white noise. Its phase error is compared with what the linear model of a
// second-order loop of that bandwidth predicts, errors counted modulo pi (the loop cannot
// tell a symbol from its inverse).
#include "demod/CarrierPhaseTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kSymbolRate = 400.0;

struct SChannel
{
    double dEsN0Db = 2.0;
    double dOffsetHz = 3.0;
    // Over the 16000 symbols of the tracking test, 40 seconds, this takes the offset from 3 to 11
    // Hz, so the loop must follow a moving frequency.
    double dDriftHzPerSec = 0.2;
    double dPhaseNoiseDeg = 3.0; // RMS per symbol
    double dStartPhase = 1.0;
    double dAmplitude = 1.0;
    uint32_t nSeed = 1;
};

// Entry k of both vectors belongs to the same symbol. The true phase leaves out the symbol's sign
// and is never wrapped, so it may grow over many turns.
struct SSymbols
{
    std::vector<std::complex<double>> z;
    std::vector<double> truePhase;
};

SSymbols MakeSymbols(const SChannel& channel, int nCount)
{
    std::mt19937 engine(channel.nSeed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // The noise power, amplitude squared over Es/N0, is split evenly between the real and
    // imaginary parts: at 0 dB and amplitude 1 each has variance 0.5. Scaling by the amplitude
    // keeps Es/N0 the same at any level.
    const double dNoiseSigma =
        channel.dAmplitude * std::sqrt(0.5 * std::pow(10.0, -channel.dEsN0Db / 10.0));
    const double dWalk = channel.dPhaseNoiseDeg * kPi / 180.0;
    SSymbols symbols;
    double dPhase = channel.dStartPhase;
    for (int k = 0; k < nCount; ++k)
    {
        const double dTime = k / kSymbolRate;
        const double dHz = channel.dOffsetHz + channel.dDriftHzPerSec * dTime;
        const double dSymbol = (engine() & 1) ? 1.0 : -1.0;
        // Stored before the phase advances, so that it is the phase this symbol was sent with and
        // not the next one's.
        symbols.truePhase.push_back(dPhase);
        symbols.z.push_back(
            std::polar(channel.dAmplitude * dSymbol, dPhase) +
            std::complex<double>(dNoiseSigma * gauss(engine), dNoiseSigma * gauss(engine)));
        // The offset becomes radians per symbol: 3 Hz at 400 symbols per second is 0.047 rad, or
        // 2.7 degrees. The random steps add up, which makes the phase noise a walk.
        dPhase += 2.0 * kPi * dHz / kSymbolRate + dWalk * gauss(engine);
    }
    return symbols;
}

// The error modulo pi, in (-pi/2, pi/2].
double ErrorModPi(double dEstimate, double dTrue)
{
    // Doubling turns a slip of pi into a whole turn, which the wrapping removes, and halving
    // restores the scale. An estimate 3.2 rad off doubles to 6.4, wraps to about 0.117 and counts
    // as an error of 0.058.
    return 0.5 * WrapPhase(2.0 * (dEstimate - dTrue));
}

// Symbols before nFrom are left out as settling time. nFrom must be below the number of symbols,
// because the sum is divided by how many remain.
double RmsError(const std::vector<double>& estimate, const std::vector<double>& truth, int nFrom)
{
    double dSum = 0.0;
    for (size_t k = nFrom; k < truth.size(); ++k)
        dSum += std::pow(ErrorModPi(estimate[k], truth[k]), 2);
    return std::sqrt(dSum / (truth.size() - nFrom));
}

// The linear model's phase error variance: the detector's noise through the loop's noise
// bandwidth, plus the Wiener phase the loop lags behind, D / (4 zeta omega_n) for a phase
// diffusing at D rad^2/s, with omega_n = B_L / (zeta / 2 + 1 / (8 zeta)).
double ExpectedVariance(const CCarrierPhaseTracker& tracker, const SSymbols& symbols,
                        double dPhaseNoiseDeg)
{
    double dMean = 0.0, dSquare = 0.0;
    const int nCount = static_cast<int>(symbols.z.size());
    for (int k = 0; k < nCount; ++k)
    {
        // Turning each symbol back by its true phase leaves only its sign and the noise, so what
        // the detector reports here is pure error. Its variance is thus measured on the same
        // symbols the loop will track.
        const double dError =
            tracker.PhaseError(symbols.z[k] * std::polar(1.0, -symbols.truePhase[k]));
        dMean += dError / nCount;
        dSquare += dError * dError / nCount;
    }
    const double dDetectorVariance = dSquare - dMean * dMean;
    const double dLoop = tracker.BandwidthHz() / kSymbolRate; // B_L T
    const double dZeta = std::sqrt(0.5);
    // With zeta 0.707 the divisor is 0.530; a 6 Hz loop has B_L T = 0.015 and so omega_n T =
    // 0.028.
    const double dOmegaT = dLoop / (0.5 * dZeta + 0.125 / dZeta);
    const double dStep = dPhaseNoiseDeg * kPi / 180.0;
    // For that loop, phase noise of 3 degrees per symbol alone gives 0.00274 / 0.08 = 0.034 rad^2,
    // an RMS lag of about 10.6 degrees. A wider loop lowers this term and raises the first.
    return 2.0 * dLoop * dDetectorVariance + dStep * dStep / (4.0 * dZeta * dOmegaT);
}

struct STrackCase
{
    double dEsN0Db;
    double dLoopHz;
    double dPhaseNoiseDeg;
    double dAmplitude;
};

class CarrierPhaseTrackerTracks : public testing::TestWithParam<STrackCase>
{
};

TEST_P(CarrierPhaseTrackerTracks, PhaseErrorAsTheLoopModelPredicts)
{
    const STrackCase& test = GetParam();
    SChannel channel;
    channel.dEsN0Db = test.dEsN0Db;
    channel.dPhaseNoiseDeg = test.dPhaseNoiseDeg;
    channel.dAmplitude = test.dAmplitude;
    constexpr int kCount = 16000;
    constexpr int kLeadIn = 800;
    const SSymbols symbols = MakeSymbols(channel, kCount);

    CCarrierPhaseTracker tracker;
    tracker.SetBandwidth(test.dLoopHz, kSymbolRate);
    // Level, frequency and phase all come from the first 800 symbols, two seconds. Tracking still
    // starts at symbol 0, but those symbols are not scored.
    ASSERT_TRUE(tracker.EstimateLevel(symbols.z.data(), kLeadIn));
    ASSERT_TRUE(tracker.Acquire(symbols.z.data(), kLeadIn));
    std::vector<double> forward(kCount);
    tracker.TrackForward(symbols.z.data(), kCount, forward.data());

    const double dExpected = std::sqrt(ExpectedVariance(tracker, symbols, test.dPhaseNoiseDeg));
    const double dMeasured = RmsError(forward, symbols.truePhase, kLeadIn);
    // The bounds are on the RMS, so 1.3 allows 1.69 times the predicted variance. An error well
    // below the prediction fails too, since it would mean that the loop and the model disagree on
    // the bandwidth.
    EXPECT_LT(dMeasured, 1.3 * dExpected) << "expected " << dExpected * 180 / kPi << " deg";
    EXPECT_GT(dMeasured, 0.7 * dExpected) << "expected " << dExpected * 180 / kPi << " deg";

    // Backward from where the forward pass ended, then both combined: the combination
    // averages two nearly independent errors.
    std::vector<double> backward(kCount);
    tracker.TrackBackward(symbols.z.data(), kCount, backward.data());
    std::vector<double> combined(kCount);
    for (int k = 0; k < kCount; ++k)
        combined[k] = CombineCarrierPhases(forward[k], backward[k]);
    // Averaging two independent errors of equal size would bring the RMS down to 0.71 of one; the
    // limit of 0.85 leaves room for what the two passes share.
    EXPECT_LT(RmsError(backward, symbols.truePhase, kLeadIn), 1.3 * dExpected);
    EXPECT_LT(RmsError(combined, symbols.truePhase, kLeadIn), 0.85 * dMeasured);
}

// The amplitudes of 250 and 0.01 must meet the same bounds as 1, which ties the result to the
// level estimate. The last case has no phase noise, so only the detector's noise is left in the
// prediction.
INSTANTIATE_TEST_SUITE_P(Cases, CarrierPhaseTrackerTracks,
                         testing::Values(STrackCase{2.0, 6.0, 3.0, 1.0},
                                         STrackCase{0.5, 6.0, 3.0, 250.0},
                                         STrackCase{9.0, 15.0, 3.0, 0.01},
                                         STrackCase{6.0, 6.0, 0.0, 1.0}));

struct SAcquireCase
{
    double dOffsetHz;
    double dStartPhase;
    double dEsN0Db;
};

class CarrierPhaseTrackerAcquires : public testing::TestWithParam<SAcquireCase>
{
};

TEST_P(CarrierPhaseTrackerAcquires, FrequencyAndPhaseFromTheLeadIn)
{
    const SAcquireCase& test = GetParam();
    SChannel channel;
    channel.dOffsetHz = test.dOffsetHz;
    channel.dStartPhase = test.dStartPhase;
    channel.dEsN0Db = test.dEsN0Db;
    // The default drift would move the frequency by 0.4 Hz over these two seconds, eight times the
    // tolerance below.
    channel.dDriftHzPerSec = 0.0;
    channel.dPhaseNoiseDeg = 0.0;
    const SSymbols symbols = MakeSymbols(channel, 800);

    CCarrierPhaseTracker tracker;
    ASSERT_TRUE(tracker.Acquire(symbols.z.data(), 800));
    // Frequency() is in radians per symbol: 3.7 Hz corresponds to 0.058.
    EXPECT_NEAR(tracker.Frequency() * kSymbolRate / (2.0 * kPi), test.dOffsetHz, 0.05);
    // After Acquire, Phase() stands for the first symbol, not the end of the lead-in, so tracking
    // can begin there.
    EXPECT_LT(std::fabs(ErrorModPi(tracker.Phase(), test.dStartPhase)), 8.0 * kPi / 180.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarrierPhaseTrackerAcquires,
                         testing::Values(SAcquireCase{3.7, 1.1, 0.0}, SAcquireCase{-7.3, -2.5, 0.0},
                                         SAcquireCase{0.4, 0.3, 3.0},
                                         SAcquireCase{42.0, 2.9, 6.0}));

TEST(CarrierPhaseTracker, LevelFromTheMomentsOfTheMagnitude)
{
    for (const double dEsN0Db : {0.0, 3.0, 8.0})
    {
        SChannel channel;
        channel.dEsN0Db = dEsN0Db;
        channel.dAmplitude = 37.0;
        const SSymbols symbols = MakeSymbols(channel, 8000);
        CCarrierPhaseTracker tracker;
        ASSERT_TRUE(tracker.EstimateLevel(symbols.z.data(), 8000));
        // NoiseVariance() must cover both components together; the variance of one alone would
        // read 3 dB too high, far outside the 0.4 dB allowed.
        const double dSnrDb =
            10.0 * std::log10(tracker.Amplitude() * tracker.Amplitude() / tracker.NoiseVariance());
        EXPECT_NEAR(dSnrDb, dEsN0Db, 0.4) << dEsN0Db;
        EXPECT_NEAR(tracker.Amplitude(), 37.0, 37.0 * 0.05) << dEsN0Db;
    }
}

} // namespace
