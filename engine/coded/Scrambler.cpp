/*
 * XORs bytes in place; any beyond the sequence's 320 stay unchanged.
 */
#include "Scrambler.h"

void Scramble(unsigned char* pBytes, int nBytes)
{
    for (int i = 0; i < nBytes && i < kRsBlockBytes; ++i)
        pBytes[i] ^= kScramblerSequence[i];
}
