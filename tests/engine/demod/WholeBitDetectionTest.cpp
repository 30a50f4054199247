#include "demod/DifferentialDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// Feeds one split-phase bit, its halves +phase then -phase, as two decision instants.
SDifferentialProduct FeedBit(CDifferentialDetector& detector, double dI, double dQ)
{
    detector.Detect(dI, dQ);
    return detector.Detect(-dI, -dQ);
}

TEST(WholeBitDetection, SignAndSizeFollowThePhaseChange)
{
    struct SCase
    {
        double dTurn;      // phase change from the previous bit, rad
        double dExpectDot; // expected real part over whole bits, amplitude 100
    };
    const double dPi = 3.141592653589793;
    for (const SCase& c : {SCase{0.0, 4e4}, SCase{dPi, -4e4}, SCase{dPi / 2, 0.0},
                           SCase{dPi / 3, 2e4}, SCase{-2 * dPi / 3, -2e4}})
    {
        CDifferentialDetector detector;
        FeedBit(detector, 100.0 * std::cos(0.4), 100.0 * std::sin(0.4));
        const SDifferentialProduct product =
            FeedBit(detector, 100.0 * std::cos(0.4 + c.dTurn), 100.0 * std::sin(0.4 + c.dTurn));
        EXPECT_NEAR(product.dWholeBitDot, c.dExpectDot, 1e-6) << c.dTurn;
        // The half-by-half product sees the same change at half the size.
        EXPECT_NEAR(product.dDot, c.dExpectDot / 2, 1e-6) << c.dTurn;
        // The bit's complex output keeps its phase: the second half less the first.
        EXPECT_NEAR(product.dWholeBitI, -200.0 * std::cos(0.4 + c.dTurn), 1e-9) << c.dTurn;
        EXPECT_NEAR(product.dWholeBitQ, -200.0 * std::sin(0.4 + c.dTurn), 1e-9) << c.dTurn;
    }
}

// In noise, combining each bit's halves first decides fewer bits wrongly than comparing
// half with half.
TEST(WholeBitDetection, DecidesFewerBitsWronglyInNoise)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::bernoulli_distribution reversal(0.5);
    CDifferentialDetector detector;
    double dPhase = 0.0;
    int nHalfErrors = 0, nWholeErrors = 0;
    const int nBits = 20000;
    // Amplitude 1 per half, noise of unit variance per component: a weak signal.
    for (int n = 0; n < nBits; ++n)
    {
        const bool bReversed = reversal(random);
        if (bReversed)
            dPhase += 3.141592653589793;
        const double dI = std::cos(dPhase), dQ = std::sin(dPhase);
        detector.Detect(dI + noise(random), dQ + noise(random));
        const SDifferentialProduct product =
            detector.Detect(-dI + noise(random), -dQ + noise(random));
        if (n == 0)
            continue;
        nHalfErrors += (product.dDot < 0.0) != bReversed;
        nWholeErrors += (product.dWholeBitDot < 0.0) != bReversed;
    }
    EXPECT_LT(nWholeErrors, nHalfErrors * 9 / 10) << nWholeErrors << " against " << nHalfErrors;
}

} // namespace
