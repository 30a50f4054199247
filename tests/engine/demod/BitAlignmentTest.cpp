#include "demod/BitAlignment.h"
#include "demod/DifferentialDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// Split-phase bits at Es/N0 (dB) per bit, as half-bit matched outputs: each bit +a then -a
// on a slowly turning carrier, reversed on a 1. Each instant's whole-bit power (the
// difference of the last two halves) goes to the alignment; returns from which instant on
// it chose the instants where bits end (nBitEnd 1: the second, fourth, ...) without fail.
int SettledFrom(double dEsN0Db, int nBitEnd, int nInstants, uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    const double dSigma = std::sqrt(std::pow(10.0, -dEsN0Db / 10.0));
    std::normal_distribution<double> noise(0.0, dSigma);
    std::bernoulli_distribution reversal(0.5);
    CDifferentialDetector detector;
    CBitAlignment alignment;
    double dPhase = 0.4, dSign = 1.0;
    int nSettled = 0;
    // One half before the first bit shifts the bits' ends to the odd instants.
    for (int n = 0; n < nInstants; ++n)
    {
        const bool bFirstHalf = (n - nBitEnd + 1) % 2 == 0;
        if (bFirstHalf && reversal(random))
            dSign = -dSign;
        dPhase += 0.002;
        const double dA = bFirstHalf ? dSign : -dSign;
        const SDifferentialProduct p = detector.Detect(dA * std::cos(dPhase) + noise(random),
                                                       dA * std::sin(dPhase) + noise(random));
        const bool bEnds =
            alignment.Take(p.dWholeBitI * p.dWholeBitI + p.dWholeBitQ * p.dWholeBitQ);
        if (bEnds != (n % 2 == nBitEnd))
            nSettled = n + 1;
    }
    return nSettled;
}

TEST(BitAlignment, FindsTheInstantsWhereBitsEndDownToTheWeakestCodedFrames)
{
    struct SCase
    {
        double dEsN0Db;
        int nWithin; // instants it may take to settle
    };
    for (const SCase& c : {SCase{-1.5, 12000}, SCase{0.0, 6000}, SCase{10.0, 200}})
        for (int nBitEnd = 0; nBitEnd < 2; ++nBitEnd)
        {
            const int nSettled = SettledFrom(c.dEsN0Db, nBitEnd, 40000, 3);
            EXPECT_LE(nSettled, c.nWithin) << c.dEsN0Db << " dB, bits ending at parity " << nBitEnd;
        }
}

// Noise alone must not make the choice wander: a move mid-frame loses the frame.
TEST(BitAlignment, NoiseAloneDoesNotMoveIt)
{
    std::mt19937 random(11);
    std::exponential_distribution<double> power(1.0); // |noise|^2 of complex Gaussian noise
    CBitAlignment alignment;
    int nMoves = 0;
    bool bLast = true;
    for (int n = 0; n < 400000; ++n)
    {
        const bool bEnds = alignment.Take(power(random));
        // Each instant alternates; an instant that repeats the last one's verdict is a move.
        if (n > 0 && bEnds == bLast)
            ++nMoves;
        bLast = bEnds;
    }
    EXPECT_EQ(nMoves, 0);
}

} // namespace
