/*
 * Both directions use the same position formula, so soft values return in code order.
 */
#include "Interleaver.h"

void Interleave(const unsigned char* pCodeSymbols, unsigned char* pChannelSymbols)
{
    for (int t = 0; t < kCodedFrameSymbols; ++t)
        pChannelSymbols[t] = 0; // the fill cells stay zero
    for (int j = 0; j < kSyncLength; ++j)
        pChannelSymbols[SyncSymbolPosition(j)] = kSyncVector[j];
    // Code symbol 65 wraps to column 0, row 2, thus channel symbol 2.
    for (int q = 0; q < kConvSymbols; ++q)
        pChannelSymbols[CodeSymbolPosition(q)] = pCodeSymbols[q];
}

void Deinterleave(const double* pChannelValues, double* pCodeValues)
{
    for (int q = 0; q < kConvSymbols; ++q)
        pCodeValues[q] = pChannelValues[CodeSymbolPosition(q)];
}
