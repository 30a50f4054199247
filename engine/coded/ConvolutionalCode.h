// The inner code's trellis: rate 1/2, constraint length 7, generators 171 and 133 (octal),
// the second output inverted. The state holds the last six input bits, the newest in
// bit 0: after input u[n] the state is u[n] + 2 u[n-1] + ... + 32 u[n-5].
#pragma once

#include "CodedFrameFormat.h"

// The two code symbols, first in bit 1 and second in bit 0, sent when nInput enters the
// encoder in nState.
constexpr int ConvBranchSymbols(int nState, int nInput)
{
    const int u1 = nState & 1, u2 = (nState >> 1) & 1, u3 = (nState >> 2) & 1;
    const int u5 = (nState >> 4) & 1, u6 = (nState >> 5) & 1;
    const int nFirst = nInput ^ u1 ^ u2 ^ u3 ^ u6;      // 1 + D + D^2 + D^3 + D^6
    const int nSecond = 1 ^ nInput ^ u2 ^ u3 ^ u5 ^ u6; // 1 + D^2 + D^3 + D^5 + D^6, inverted
    return (nFirst << 1) | nSecond;
}

constexpr int ConvNextState(int nState, int nInput)
{
    return ((nState << 1) | nInput) & (kConvStates - 1);
}
