// Third-order low-pass on the I and Q branches: a first-order and a second-order
// section in direct form II, both branches with the same coefficients.
#pragma once

#include <utility>

class CIQLowpass
{
public:
    CIQLowpass() = default;
    virtual ~CIQLowpass() = default;

    // Takes the eight coefficients in their stored order (first-order b1, b0, a1;
    // second-order b2, b1, b0, a2, a1) and zeroes the filter state.
    void Init(const double* pCoefficients);

    std::pair<double, double> Filter(double dI, double dQ)
    {
        const double dIf = FirstOrder(dI, 0);
        const double dQf = FirstOrder(dQ, 1);
        return {SecondOrder(dIf, 0), SecondOrder(dQf, 1)};
    }

private:
    double FirstOrder(double dX, int nBranch)
    {
        const double dW = dX - m_dA1First * m_dW1[nBranch];
        const double dY = m_dB0First * dW + m_dB1First * m_dW1[nBranch];
        m_dW1[nBranch] = dW;
        return dY;
    }

    double SecondOrder(double dY, int nBranch)
    {
        const double dV = dY - m_dA1Second * m_dV1[nBranch] - m_dA2Second * m_dV2[nBranch];
        const double dZ =
            m_dB0Second * dV + m_dB1Second * m_dV1[nBranch] + m_dB2Second * m_dV2[nBranch];
        m_dV2[nBranch] = m_dV1[nBranch];
        m_dV1[nBranch] = dV;
        return dZ;
    }

    double m_dW1[2] = {0.0, 0.0};
    double m_dA1First = 0.0, m_dB0First = 0.0, m_dB1First = 0.0;
    double m_dV1[2] = {0.0, 0.0};
    double m_dV2[2] = {0.0, 0.0};
    double m_dA1Second = 0.0, m_dA2Second = 0.0;
    double m_dB0Second = 0.0, m_dB1Second = 0.0, m_dB2Second = 0.0;
};
