/*
 * Normalizes each differential product and records it, truncated to integers, in a ring that can
 * be copied out.
 */
#include "VectorScope.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr double kAmplitudeThreshold = 10.0;
constexpr int kWeakMark = 2;

} // namespace

void CVectorScope::Reset()
{
    for (int& n : m_nVector)
        n = 1;
}

SScaledProduct CVectorScope::Show(double dCross, double dDot)
{
    SScaledProduct scaled{false, 0.0, 0.0};
    // Dividing by a thousandth of the length leaves 1000: (30000, 40000) gives 50 and becomes
    // (600, 800).
    const double dLength = std::sqrt(dCross * dCross + dDot * dDot) * 0.001;
    if (dLength > kAmplitudeThreshold)
    {
        scaled = {true, dCross / dLength, dDot / dLength};
        m_nVector[m_nIndex] = static_cast<int>(scaled.dCross);
        m_nVector[m_nIndex + 1] = static_cast<int>(scaled.dDot);
    }
    else
    {
        m_nVector[m_nIndex] = kWeakMark;
        m_nVector[m_nIndex + 1] = kWeakMark;
    }
    // Wraps 14 to 0; the mask needs kInts to be a power of two.
    m_nIndex = (m_nIndex + 2) & (kInts - 1);
    return scaled;
}

void CVectorScope::Copy(int* pDst) const
{
    std::memcpy(pDst, m_nVector, sizeof(m_nVector));
}
