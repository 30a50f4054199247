#include "FrontEnd.h"

#include "spectrum/ComplexProduct.h"
#include "spectrum/DoublePair.h"

#include <cmath>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

// 21-tap linear-phase FIR, stored twice in a row so that one pass over the delay
// line needs no modulo: slot k of the line takes coefficient 21 - tapIdx + k. Each
// coefficient is held twice over, for the I and Q branches, so that a tap is one vector
// multiply.
constexpr double kFirHalf[11] = {-0.00039171975, -0.0035452392, -0.010823429, -0.021086277,
                                 -0.027422866,   -0.018390751,  0.016085453,  0.076403237,
                                 0.14856133,     0.20793765,    0.23097343};

struct CFirTable
{
    double m_dCoef[2 * CFrontEnd::kTaps][2];
    constexpr CFirTable() : m_dCoef()
    {
        for (int k = 0; k < CFrontEnd::kTaps; ++k)
        {
            const double h = k <= 10 ? kFirHalf[k] : kFirHalf[20 - k];
            m_dCoef[k][0] = m_dCoef[k][1] = h;
            m_dCoef[k + CFrontEnd::kTaps][0] = m_dCoef[k + CFrontEnd::kTaps][1] = h;
        }
    }
};
constexpr CFirTable kFir;

// Third-order Butterworth, cut-off near 560 Hz at 8000 Hz, in CIQLowpass::Init's order.
constexpr double kIirTable[8] = {0.18280856, 0.18280856, -0.63438288, 0.03928822,
                                 0.07857644, 0.03928822, 0.64874732,  -1.49159444};

// Samples between two settings of the phasor from the phase itself.
constexpr int kPhasorResync = 32;

} // namespace

void CFrontEnd::Reset()
{
    m_dPhase = 0.0;
    for (auto& tap : m_dTaps)
        tap[0] = tap[1] = 0.0;
    m_nTapIdx = kTaps - 1;
    m_dFirI = m_dFirQ = 0.0;
    m_Lowpass.Init(kIirTable);
}

void CFrontEnd::BeginBuffer(double dStep)
{
    // The step's own cosine and sine are recomputed whenever the step changes, and the
    // phasor is set from the phase every kPhasorResync samples (the first of a buffer
    // among them), so it never strays from cos/sin of the phase by more than a few
    // units in the last place.
    m_dStep = dStep;
    m_dStepCos = std::cos(dStep);
    m_dStepSin = std::sin(dStep);
    m_nSample = 0;
}

std::pair<double, double> CFrontEnd::Step(double dX, double dStep)
{
    m_dPhase = dStep + m_dPhase;
    if (m_dPhase > kTwoPi)
        m_dPhase -= kTwoPi;
    if (dStep != m_dStep || m_nSample % kPhasorResync == 0)
    {
        if (dStep != m_dStep)
        {
            m_dStep = dStep;
            m_dStepCos = std::cos(dStep);
            m_dStepSin = std::sin(dStep);
        }
        m_dCos = std::cos(m_dPhase);
        m_dSin = std::sin(m_dPhase);
    }
    else
        RotatePhasor(m_dCos, m_dSin, m_dStepCos, m_dStepSin);
    ++m_nSample;

    m_dTaps[m_nTapIdx][0] = dX * m_dCos;
    m_dTaps[m_nTapIdx][1] = dX * m_dSin;

    // Three partial sums, each of I and Q together, break the chain of dependent
    // additions, which would otherwise bound the whole loop's speed.
    const double(*__restrict pCoef)[2] = &kFir.m_dCoef[kTaps - m_nTapIdx];
    const double(*__restrict pTaps)[2] = m_dTaps;
    DoublePair sum0 = {0.0, 0.0}, sum1 = {0.0, 0.0}, sum2 = {0.0, 0.0};
    for (int k = 0; k < kTaps; k += 3)
    {
        sum0 += LoadPair(pCoef[k]) * LoadPair(pTaps[k]);
        sum1 += LoadPair(pCoef[k + 1]) * LoadPair(pTaps[k + 1]);
        sum2 += LoadPair(pCoef[k + 2]) * LoadPair(pTaps[k + 2]);
    }
    if (--m_nTapIdx < 0)
        m_nTapIdx = kTaps - 1;

    const DoublePair sum = (sum0 + sum1) + sum2;
    m_dFirI = sum[0];
    m_dFirQ = sum[1];
    return m_Lowpass.Filter(m_dFirI, m_dFirQ);
}
