#include "demod/HalfBitIntegrator.h"

#include <gtest/gtest.h>

namespace
{

// An impulse's weight in the integral by how many samples ago it came: the half-bit ends
// half a sample before the newest sample.
TEST(HalfBitIntegrator, WeighsEachSampleByItsAge)
{
    struct SCase
    {
        int nAge;
        double dWeight;
    };
    for (const SCase& c : {SCase{0, 0.5}, SCase{1, 1.0}, SCase{5, 1.0}, SCase{9, 1.0},
                           SCase{10, 0.5}, SCase{11, 0.0}, SCase{15, 0.0}, SCase{40, 0.0}})
    {
        CHalfBitIntegrator integrator;
        // Earlier samples the history has to forget.
        for (int n = 0; n < 37; ++n)
            integrator.Take(1000.0, 1000.0);
        integrator.Reset();
        integrator.Take(3.0, -6.0);
        for (int n = 0; n < c.nAge; ++n)
            integrator.Take(0.0, 0.0);
        const auto [dI, dQ] = integrator.HalfBit();
        EXPECT_DOUBLE_EQ(dI, 3.0 * c.dWeight) << "age " << c.nAge;
        EXPECT_DOUBLE_EQ(dQ, -6.0 * c.dWeight) << "age " << c.nAge;
    }
}

} // namespace
