/*
 * Finds round tick steps and lists the ticks that fall in a range.
 */
#include "AxisTicks.h"

#include <cmath>

namespace
{

// Rounding slack, so that a span of exactly 5 x 200 takes 200 and not 500.
constexpr double kSlack = 1e-9;

} // namespace

double AxisTicks::Step(double dSpan, int nMaxIntervals)
{
    // The negated comparison turns away NaN as well as empty spans.
    if (!(dSpan > 0.0) || nMaxIntervals <= 0)
        return 0.0;
    // A span of 34 in 4 intervals gives 8.5; 1, 2 and 5 are too small, so the step is 10.
    const double dRaw = dSpan / nMaxIntervals;
    const double dDecade = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (const double dMantissa : {1.0, 2.0, 5.0})
        if (dMantissa * dDecade >= dRaw * (1.0 - kSlack))
            return dMantissa * dDecade;
    return 10.0 * dDecade;
}

std::vector<double> AxisTicks::Multiples(double dFirst, double dLast, double dStep)
{
    std::vector<double> ticks;
    if (!(dStep > 0.0) || dLast < dFirst)
        return ticks;
    // Whole multiples are counted and then scaled, so rounding errors do not add up from tick to
    // tick.
    const double dStart = std::ceil(dFirst / dStep - kSlack);
    const double dEnd = std::floor(dLast / dStep + kSlack);
    for (double n = dStart; n <= dEnd; n += 1.0)
        ticks.push_back(n * dStep);
    return ticks;
}
