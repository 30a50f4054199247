// The differential encoder as a two-state code, decoded symbol by symbol (BCJR, log
// domain): channel symbol p_k = p_{k-1} XOR d_k, where d_k = 1 reverses the carrier.
// Given the channel's LLRs of the coherent symbols and a priori LLRs of the d_k, it gives
// the d_k's extrinsic LLRs. LLRs here are log P(1) / P(0) for the d_k and
// log P(+1) / P(-1) for the coherent symbols (the carrier's phase as tracked, modulo pi:
// inverting every symbol changes nothing, since only their changes carry data).
#pragma once

#include "CodedFrameFormat.h"

#include <array>

class CDifferentialSiso
{
public:
    // pChannel: kCodedFrameSymbols + 1 symbol LLRs, the symbol before the frame first.
    // pApriori, pExtrinsic: kCodedFrameSymbols LLRs of the frame's d_k (distinct arrays).
    void Decode(const double* pChannel, const double* pApriori, double* pExtrinsic);

private:
    // Forward metrics of the two states after each symbol, the one before the frame first.
    std::array<std::array<double, 2>, kCodedFrameSymbols + 1> m_Forward{};
};

// One pass of soft differential decoding, the min-sum form of the exact rule
// LLR(d_k) = -boxplus(L_{k-1}, L_k): pChannel holds nCount + 1 symbol LLRs, the one before
// the first d first; pOut gets nCount LLRs, > 0 for a reversal.
void SoftDifferentialDecode(const double* pChannel, int nCount, double* pOut);
