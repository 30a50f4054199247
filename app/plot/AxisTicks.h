// Tick steps for the plot's axes: 1, 2 or 5 times a power of ten, the smallest such step
// that keeps the ticks at least a given distance apart, so labels never crowd.
#pragma once

#include <vector>

namespace AxisTicks
{

// Smallest step of 1, 2 or 5 times a power of ten that cuts dSpan into at most
// nMaxIntervals intervals; 0 for an empty span or no room for an interval.
double Step(double dSpan, int nMaxIntervals);

// The multiples of dStep from dFirst up to dLast, both included when they fall on a
// multiple; empty for a step of 0.
std::vector<double> Multiples(double dFirst, double dLast, double dStep);

} // namespace AxisTicks
