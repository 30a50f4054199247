#include "DifferentialSiso.h"

#include "MaxStar.h"

#include <cmath>

void CDifferentialSiso::Decode(const double* pChannel, const double* pApriori, double* pExtrinsic)
{
    // State 0 is the symbol +1, state 1 the symbol -1; metrics carry +-L/2 halves.
    m_Forward[0] = {0.5 * pChannel[0], -0.5 * pChannel[0]};
    for (int k = 0; k < kCodedFrameSymbols; ++k)
    {
        const auto& previous = m_Forward[k];
        const double dInput = 0.5 * pApriori[k];
        const double dSymbol = 0.5 * pChannel[k + 1];
        // Into state p from p' with d = p XOR p'.
        const double dTo0 = MaxStar(previous[0] - dInput, previous[1] + dInput) + dSymbol;
        const double dTo1 = MaxStar(previous[0] + dInput, previous[1] - dInput) - dSymbol;
        const double dNorm = std::max(dTo0, dTo1);
        m_Forward[k + 1] = {dTo0 - dNorm, dTo1 - dNorm};
    }
    std::array<double, 2> backward = {0.0, 0.0}; // the state after the frame is free
    for (int k = kCodedFrameSymbols - 1; k >= 0; --k)
    {
        const auto& previous = m_Forward[k];
        const double dSymbol = 0.5 * pChannel[k + 1];
        const double dEnd0 = backward[0] + dSymbol;
        const double dEnd1 = backward[1] - dSymbol;
        // d = 1 joins 0 -> 1 and 1 -> 0, d = 0 the two others; the a priori term is left
        // out, which makes the output extrinsic.
        pExtrinsic[k] = MaxStar(previous[0] + dEnd1, previous[1] + dEnd0) -
                        MaxStar(previous[0] + dEnd0, previous[1] + dEnd1);
        const double dInput = 0.5 * pApriori[k];
        const double dFrom0 = MaxStar(dEnd0 - dInput, dEnd1 + dInput);
        const double dFrom1 = MaxStar(dEnd0 + dInput, dEnd1 - dInput);
        const double dNorm = std::max(dFrom0, dFrom1);
        backward = {dFrom0 - dNorm, dFrom1 - dNorm};
    }
}

void SoftDifferentialDecode(const double* pChannel, int nCount, double* pOut)
{
    for (int k = 0; k < nCount; ++k)
    {
        const double a = pChannel[k], b = pChannel[k + 1];
        const double dSame = std::min(std::fabs(a), std::fabs(b));
        // Equal signs: no reversal.
        pOut[k] = (a < 0.0) == (b < 0.0) ? -dSame : dSame;
    }
}
