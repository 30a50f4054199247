/*
 * Loads the coefficients and clears both branches' delay state, so a filter can be restarted
 * without carrying over earlier samples.
 */
#include "IQLowpass.h"

void CIQLowpass::Init(const double* pCoefficients)
{
    m_dB1First = pCoefficients[0];
    m_dB0First = pCoefficients[1];
    m_dA1First = pCoefficients[2];
    m_dB2Second = pCoefficients[3];
    m_dB1Second = pCoefficients[4];
    m_dB0Second = pCoefficients[5];
    m_dA2Second = pCoefficients[6];
    m_dA1Second = pCoefficients[7];
    for (int n = 0; n < 2; ++n)
        m_dW1[n] = m_dV1[n] = m_dV2[n] = 0.0;
}
