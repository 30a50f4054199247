/*
 * Gathering and scattering share one index map, so either undoes the other.
 */
#include "CodewordLayout.h"

namespace
{

// Block index of byte n (0 .. 159) of codeword j.
int BlockIndex(int n, int j)
{
    // Byte 128 of codeword 1, its first parity byte, lands at 256 + 0 + 1 = 257.
    return n < kRsDataBytes ? kRsCodewords * n + j
                            : kCodedPayloadBytes + kRsCodewords * (n - kRsDataBytes) + j;
}

} // namespace

void GatherCodeword(const unsigned char* pBlock, int j, unsigned char* pWord)
{
    for (int n = 0; n < kRsLength; ++n)
        pWord[n] = pBlock[BlockIndex(n, j)];
}

void ScatterCodeword(const unsigned char* pWord, int j, unsigned char* pBlock)
{
    for (int n = 0; n < kRsLength; ++n)
        pBlock[BlockIndex(n, j)] = pWord[n];
}
