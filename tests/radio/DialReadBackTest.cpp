// Which dial frequencies read back from a radio are believed before the radio is moved
// from them, and which way each Hamlib mode moves the beacon's audio.
#include "DialReadBack.h"
#include "Sideband.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Refusal gives an empty string for a believed frequency and otherwise the reason, which is
// printed when a case fails.
TEST(DialReadBack, OnlyAFrequencyNearTheLastGoodOneIsBelieved)
{
    constexpr double kLargestCorrectionHz = 100.0;
    // The limit itself still counts as near: the cases at exactly this distance are believed,
    // those 1 Hz farther are not.
    constexpr double kFarthestHz = kLargestCorrectionHz + CDialReadBack::kMarginHz;
    constexpr double kLastGood = 145950000.0;
    struct SCase
    {
        double dHz;
        bool bHaveGood; // whether a good one came before
        bool bBelieved;
    };
    // Without a good reading before it, a value only has to be a finite, positive number no higher
    // than kHighestHz, which is itself allowed. That is why 291.9 MHz, twice the last good value,
    // passes as a first reading but not after 145.95 MHz.
    const SCase cases[] = {
        {kLastGood, false, true},
        {0.0, false, false},
        {-5000.0, false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, false},
        {std::numeric_limits<double>::infinity(), false, false},
        {1e30, false, false},
        {1e14, false, false},
        {CDialReadBack::kHighestHz, false, true},
        {kLastGood + kFarthestHz, true, true},
        {kLastGood - kFarthestHz, true, true},
        {kLastGood + kFarthestHz + 1.0, true, false},
        {kLastGood - kFarthestHz - 1.0, true, false},
        {2.0 * kLastGood, true, false},
        {2.0 * kLastGood, false, true}, // nothing yet to be near
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dHz << (c.bHaveGood ? " after a good one" : ""));
        // A new object for each case, so that no believed frequency carries over from the case
        // before.
        CDialReadBack readBack(kLargestCorrectionHz);
        if (c.bHaveGood)
            readBack.Believe(kLastGood);
        const std::string refusal = readBack.Refusal(c.dHz);
        EXPECT_EQ(refusal.empty(), c.bBelieved) << refusal;
    }
}

TEST(Sideband, ReversedModesAreLowerAndModesWithoutASidebandAreUnknown)
{
    struct SCase
    {
        rmode_t nMode;
        ESideband sideband;
    };
    // CW counts as upper and CWR as lower, like the USB and LSB variants; FM and AM, which have no
    // single sideband, give Unknown, and so does no mode at all.
    const SCase cases[] = {
        {RIG_MODE_USB, ESideband::Upper},     {RIG_MODE_PKTUSB, ESideband::Upper},
        {RIG_MODE_CW, ESideband::Upper},      {RIG_MODE_ECSSUSB, ESideband::Upper},
        {RIG_MODE_LSB, ESideband::Lower},     {RIG_MODE_PKTLSB, ESideband::Lower},
        {RIG_MODE_CWR, ESideband::Lower},     {RIG_MODE_ECSSLSB, ESideband::Lower},
        {RIG_MODE_FM, ESideband::Unknown},    {RIG_MODE_AM, ESideband::Unknown},
        {RIG_MODE_PKTFM, ESideband::Unknown}, {RIG_MODE_NONE, ESideband::Unknown},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(SidebandOf(c.nMode), c.sideband)
            << "mode bit " << static_cast<unsigned long long>(c.nMode);
}

} // namespace
