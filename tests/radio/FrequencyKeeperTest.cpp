// When a receiver retunes the radio: beyond the deadband on confident
// estimates for three seconds, never while a block or a coded frame is read, at most every
// five seconds, by at most 100 Hz from audio (the settings say how far from I/Q).
#include "FrequencyKeeper.h"

#include <gtest/gtest.h>

namespace
{

struct SSecond
{
    bool bLocked;
    double dHz;
    double dSigmaHz;
    bool bReading;
    double dExpected; // the move asked for in this second
};

void Expect(const std::vector<SSecond>& seconds, const SKeeperSettings& settings = {})
{
    CFrequencyKeeper keeper(settings);
    for (size_t n = 0; n < seconds.size(); ++n)
    {
        const SSecond& s = seconds[n];
        EXPECT_EQ(
            keeper.OnSecond(static_cast<double>(n + 1), s.bLocked, s.dHz, s.dSigmaHz, s.bReading),
            s.dExpected)
            << "second " << n + 1;
    }
}

TEST(FrequencyKeeper, RetunesOnlyAfterThreeConfidentSecondsBeyondTheDeadband)
{
    Expect({{true, 1602.9, 0.01, false, 0.0}, // within 3 Hz
            {true, 1603.5, 0.01, false, 0.0},
            {true, 1603.5, 0.01, false, 0.0},
            {false, -1.0, 0.0, false, 0.0}, // the lock lost: count again
            {true, 1603.5, 0.01, false, 0.0},
            {true, 1603.5, 0.9, false, 0.0}, // too uncertain: count again
            {true, 1596.0, 0.01, false, 0.0},
            {true, 1596.0, 0.01, false, 0.0},
            {true, 1596.0, 0.01, false, -4.0}});
}

TEST(FrequencyKeeper, WaitsForTheBlockAndForTheIntervalAndBoundsTheStep)
{
    Expect({{true, 1620.0, 0.01, true, 0.0},
            {true, 1620.0, 0.01, true, 0.0},
            {true, 1620.0, 0.01, true, 0.0}, // reading a block
            {true, 1620.0, 0.01, false, 20.0},
            {true, 1620.0, 0.01, false, 0.0}, // the radio has not moved the audio yet
            {true, 1620.0, 0.01, false, 0.0},
            {true, 1620.0, 0.01, false, 0.0},
            {true, 1620.0, 0.01, false, 0.0},
            {true, 1620.0, 0.01, false, 20.0}, // five seconds on
            {true, 1900.0, 0.01, false, 0.0},
            {true, 1900.0, 0.01, false, 0.0},
            {true, 1900.0, 0.01, false, 0.0},
            {true, 1900.0, 0.01, false, 0.0},
            {true, 1900.0, 0.01, false, 100.0}}); // at most 100 Hz at a time
}

TEST(FrequencyKeeper, TargetAndDeadbandAreTheUsers)
{
    Expect({{true, 1507.0, 0.01, false, 0.0},
            {true, 1507.0, 0.01, false, 0.0},
            {true, 1507.0, 0.01, false, 0.0}},
           {1500.0, 8.0});
    Expect({{true, 1491.0, 0.01, false, 0.0},
            {true, 1491.0, 0.01, false, 0.0},
            {true, 1491.0, 0.01, false, -9.0}},
           {1500.0, 8.0});
}

// From I/Q the target is the beacon's own frequency at RF and the step may be larger.
TEST(FrequencyKeeper, TheLargestStepIsTheSettings)
{
    const double kOwnHz = 434987000.0;
    Expect({{true, kOwnHz + 654.5, 0.01, false, 0.0},
            {true, kOwnHz + 654.5, 0.01, false, 0.0},
            {true, kOwnHz + 654.5, 0.01, false, 654.5}},
           {kOwnHz, 3.0, 48000.0});
    Expect({{true, kOwnHz - 60000.0, 0.01, false, 0.0},
            {true, kOwnHz - 60000.0, 0.01, false, 0.0},
            {true, kOwnHz - 60000.0, 0.01, false, -48000.0}},
           {kOwnHz, 3.0, 48000.0});
}

TEST(FrequencyKeeper, HoldsStillWhileACodedFrameMayBeOnTheAir)
{
    CFrequencyKeeper keeper({});
    int nSecond = 0;
    // The move asked for in each of nSeconds seconds with the beacon 20 Hz off.
    auto seconds = [&](int nSeconds)
    {
        std::vector<double> moves;
        for (int n = 0; n < nSeconds; ++n)
            moves.push_back(keeper.OnSecond(++nSecond, true, 1620.0, 0.01, false));
        return moves;
    };
    using V = std::vector<double>;

    // Blocks alone: the seconds after a block are free.
    keeper.OnBlockEnd();
    EXPECT_EQ(seconds(3), (V{0, 0, 20}));
    // Once the beacon has sent a coded frame, one follows every block: the radio holds
    // still until it is found...
    keeper.OnCodedFrame();
    keeper.OnBlockEnd();
    EXPECT_EQ(seconds(12), V(12, 0.0));
    keeper.OnCodedFrame();
    EXPECT_EQ(seconds(1), V{20});
    // ... or until it should have been over: a frame missed does not hold the radio forever.
    keeper.OnBlockEnd();
    EXPECT_EQ(seconds(CFrequencyKeeper::kFrameHoldSeconds),
              V(CFrequencyKeeper::kFrameHoldSeconds, 0.0));
    EXPECT_EQ(seconds(1), V{20});
}

} // namespace
