// Decisions fed to a block framer directly, as the demodulator hands them over.
#pragma once

#include "demod/BlockFramer.h"

#include <initializer_list>

constexpr double kStrongDecision = 20000.0;

// A data-instant decision of nBit with the given reliability, followed by an alternate
// instant deciding 0, so that the alternation stays put. True when it completed a block.
inline bool FeedDataBit(CBlockFramer& framer, unsigned nBit, double dReliability = kStrongDecision)
{
    const bool bDone = framer.Take(nBit ? dReliability : -dReliability) == EFramerStep::BlockDone;
    framer.Take(-kStrongDecision);
    return bDone;
}

// One byte, first bit first, as strong decisions. True when it completed a block.
inline bool FeedDataByte(CBlockFramer& framer, unsigned char nByte)
{
    bool bDone = false;
    for (int nBit = 7; nBit >= 0; --nBit)
        bDone = FeedDataBit(framer, (nByte >> nBit) & 1u) || bDone;
    return bDone;
}

inline bool FeedDataBytes(CBlockFramer& framer, std::initializer_list<unsigned char> bytes)
{
    bool bDone = false;
    for (unsigned char nByte : bytes)
        bDone = FeedDataByte(framer, nByte) || bDone;
    return bDone;
}
