/*
 * Steps the trellis one input bit at a time, writing two symbols for each.
 */
#include "ConvolutionalEncoder.h"

#include "ConvolutionalCode.h"

void ConvolutionalEncode(const unsigned char* pBytes, unsigned char* pSymbols)
{
    int nState = 0;
    for (int n = 0; n < kConvInputBits; ++n)
    {
        // From n = 2560 on zeros enter, which drive the state back to 0.
        const int nInput = n < kRsBlockBytes * 8 ? (pBytes[n / 8] >> (7 - n % 8)) & 1 : 0;
        const int nPair = ConvBranchSymbols(nState, nInput);
        pSymbols[2 * n] = static_cast<unsigned char>(nPair >> 1);
        pSymbols[2 * n + 1] = static_cast<unsigned char>(nPair & 1);
        nState = ConvNextState(nState, nInput);
    }
}
