#include "CarrierLoop.h"

#include <cmath>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

constexpr double kErrorOld = 0.998;
constexpr double kErrorWeight = 0.00014194464158978; // nearest double to 1/7045
constexpr double kDeadBand = 5.0;
constexpr double kIncGain = 1e-6;
constexpr double kIncLowest = 0.157;
constexpr double kIncHighest = 2.67;
constexpr double kCorrGain = 0.0001;

} // namespace

void CCarrierLoop::Track(double dCross, double dDot)
{
    // A data reversal turns the product by pi and flips dot; choosing the sign by
    // dot makes the error independent of the data.
    const double dError = dDot > 0.0 ? -dCross : dCross;

    m_dFreqError = m_dFreqError * kErrorOld + dError * kErrorWeight;
    if (m_dFreqError > kDeadBand || m_dFreqError < -kDeadBand)
    {
        m_dPhaseInc = m_dFreqError * kIncGain + m_dPhaseInc;
        if (m_dPhaseInc < kIncLowest)
            m_dPhaseInc = kIncLowest;
        else if (m_dPhaseInc > kIncHighest)
            m_dPhaseInc = kIncHighest;
    }
    m_dPhaseCorr = m_dFreqError * kCorrGain;
}

int CCarrierLoop::FrequencyHz(double dSampleRate) const
{
    const double dHz = (m_dPhaseInc + m_dPhaseCorr) * dSampleRate / kTwoPi + 0.5;
    return static_cast<int>(dHz);
}
