/*
 * Searches for one or two bit flips that bring a failed block's CRC to zero. RepairBlock ranks the
 * decisions through FindWeakest, then edits the caller's block in place, testing after each flip
 * and undoing those that fail. Singles run before pairs, and the first success ends the search.
 */
#include "BlockRepair.h"

#include "Crc16.h"

namespace
{

// Bits go out most significant first, so bit k of the stream is bit 7 - k % 8 of its byte.
void FlipBit(unsigned char* pBlock, int nBit)
{
    pBlock[nBit / 8] ^= static_cast<unsigned char>(0x80 >> (nBit % 8));
}

bool CrcHolds(const unsigned char* pBlock)
{
    return Crc16CcittFalse(pBlock, kRepairBlockBytes) == 0;
}

} // namespace

void FindWeakest(const double* pReliability, int* pWeakest)
{
    double dWeakest[kRepairWeakest];
    int nFound = 0;
    for (int nBit = 0; nBit < kRepairBlockBits; ++nBit)
    {
        const double dValue = pReliability[nBit];
        // Once the list is full, only a value strictly below its largest enters, so a tie keeps
        // the earlier bit.
        if (nFound == kRepairWeakest && !(dValue < dWeakest[kRepairWeakest - 1]))
            continue;
        int n = nFound < kRepairWeakest ? nFound++ : kRepairWeakest - 1;
        // Larger entries move up to keep the list ascending: 3 arriving at 1, 4, 6 shifts 6 and 4
        // and lands at index 1.
        for (; n > 0 && dValue < dWeakest[n - 1]; --n)
        {
            dWeakest[n] = dWeakest[n - 1];
            pWeakest[n] = pWeakest[n - 1];
        }
        dWeakest[n] = dValue;
        pWeakest[n] = nBit;
    }
}

int RepairBlock(unsigned char* pBlock, const double* pReliability, int nLevel, int* pCandidates,
                int nWeakest)
{
    const int nCount = nWeakest < 1 ? 1 : nWeakest > kRepairWeakest ? kRepairWeakest : nWeakest;
    int nTried = 0;
    // Flips one more decision on top of those already flipped; keeps it if the CRC holds.
    auto tryFlip = [&](int nBit)
    {
        FlipBit(pBlock, nBit);
        ++nTried;
        if (CrcHolds(pBlock))
            return true;
        FlipBit(pBlock, nBit);
        return false;
    };

    int nFlipped = 0;
    if (nLevel >= kRepairLevelSingles)
    {
        int nBits[kRepairWeakest];
        FindWeakest(pReliability, nBits);

        for (int i = 0; i < nCount && !nFlipped; ++i)
            nFlipped = tryFlip(nBits[i]) ? 1 : 0;
        for (int i = 0; i < nCount && !nFlipped && nLevel >= kRepairLevelPairs; ++i)
        {
            // Stays flipped while partners are tried, since tryFlip undoes only its own bit;
            // without a match it is reverted below.
            FlipBit(pBlock, nBits[i]);
            for (int j = i + 1; j < nCount && !nFlipped; ++j)
                nFlipped = tryFlip(nBits[j]) ? 2 : 0;
            if (!nFlipped)
                FlipBit(pBlock, nBits[i]);
        }
    }
    if (pCandidates)
        *pCandidates = nTried;
    return nFlipped;
}
