/*
 * Tests a frequency on its own merits first, then against the last believed dial, and words the
 * first test that fails.
 */
#include "DialReadBack.h"

#include <cmath>
#include <cstdio>

std::string CDialReadBack::Refusal(double dHz) const
{
    char szText[160];
    if (!std::isfinite(dHz))
        return "is not a number";
    if (dHz <= 0.0)
    {
        std::snprintf(szText, sizeof szText, "%.0f Hz is not a frequency", dHz);
        return szText;
    }
    if (dHz > kHighestHz)
    {
        std::snprintf(szText, sizeof szText, "%.6g Hz is beyond any radio's dial", dHz);
        return szText;
    }
    // A largest correction of 100 Hz allows 25100 Hz either way. Until Believe has been called
    // there is nothing to compare with.
    const double dFarthestHz = m_dLargestCorrectionHz + kMarginHz;
    if (m_bHaveGood && std::fabs(dHz - m_dLastGoodHz) > dFarthestHz)
    {
        std::snprintf(szText, sizeof szText,
                      "%.0f Hz is more than %.0f Hz from %.0f Hz, where the radio last was", dHz,
                      dFarthestHz, m_dLastGoodHz);
        return szText;
    }
    return {};
}
