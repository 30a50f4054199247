// The Jacobian logarithm log(e^a + e^b) = max(a, b) + log(1 + e^-|a-b|), with the
// correction term read from a table: the log-MAP decoders' one costly operation.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace maxstar
{

constexpr int kStepsPerUnit = 16;
constexpr int kSpan = 8; // beyond a difference of 8 the correction is below 3.4e-4

inline const std::array<double, kSpan * kStepsPerUnit + 1>& CorrectionTable()
{
    static const std::array<double, kSpan* kStepsPerUnit + 1> table = []
    {
        std::array<double, kSpan * kStepsPerUnit + 1> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::log1p(std::exp(-(i + 0.5) / kStepsPerUnit));
        return values;
    }();
    return table;
}

} // namespace maxstar

// Log-probabilities far below any reachable path.
constexpr double kLogImpossible = -1e30;

inline double MaxStar(double a, double b)
{
    const double dDifference = std::fabs(a - b);
    const double dLarger = std::max(a, b);
    if (!(dDifference < maxstar::kSpan))
        return dLarger;
    return dLarger +
           maxstar::CorrectionTable()[static_cast<int>(dDifference * maxstar::kStepsPerUnit)];
}
