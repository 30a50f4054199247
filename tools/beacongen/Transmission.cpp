/*
 * Turns blocks and frames into one stream of bits. The constructor prepares the opening idle run
 * as the first piece, and NextBit reads the current piece to its end before LayOutNext replaces it
 * with the next item. TransmissionBits drains the same source into a vector sized beforehand, so
 * the count and the source must agree.
 */
#include "Transmission.h"

#include <algorithm>

CTransmissionBits::CTransmissionBits(const std::vector<BlockData>& blocks,
                                     const std::vector<CodedPayload>& frames,
                                     const SBeaconOptions& options)
    : m_Blocks(blocks), m_Frames(frames), m_Bare(options)
{
    // A block alone and an idle run alone, as BeaconBits makes them.
    m_Bare.nIdleBefore = 0;
    m_Bare.nIdleBetween = 0;
    SBeaconOptions idleOnly = m_Bare;
    idleOnly.nIdleBefore = options.nIdleBetween;
    m_Idle = BeaconBits({}, idleOnly);
    idleOnly.nIdleBefore = options.nIdleBefore;
    m_Piece = BeaconBits({}, idleOnly);
}

bool CTransmissionBits::LayOutNext()
{
    // Item 2i is block i and item 2i + 1 frame i, for as long as either list lasts.
    const size_t nItems = 2 * std::max(m_Blocks.size(), m_Frames.size());
    // With two blocks and one frame there are four items: block 0, frame 0, block 1, and item 3,
    // which is skipped.
    for (; m_nNextItem < nItems; ++m_nNextItem)
    {
        const size_t nIndex = m_nNextItem / 2;
        if (m_nNextItem % 2 == 0 && nIndex < m_Blocks.size())
            m_Piece = BeaconBits({m_Blocks[nIndex]}, m_Bare);
        else if (m_nNextItem % 2 == 1 && nIndex < m_Frames.size())
        {
            const CodedFrameSymbols symbols = EncodeCodedFrame(m_Frames[nIndex]);
            m_Piece.assign(symbols.begin(), symbols.end());
        }
        else
            continue;
        m_Piece.insert(m_Piece.end(), m_Idle.begin(), m_Idle.end());
        m_nAt = 0;
        // The return bypasses the loop's own increment; without this step the same item would be
        // laid out again.
        ++m_nNextItem;
        return true;
    }
    return false;
}

unsigned char CTransmissionBits::NextBit()
{
    // A loop, since a piece can be empty, as the first is without opening idle bytes.
    while (m_nAt == m_Piece.size())
        if (!LayOutNext())
            return 0;
    return m_Piece[m_nAt++];
}

std::vector<unsigned char> TransmissionBits(const std::vector<BlockData>& blocks,
                                            const std::vector<CodedPayload>& frames,
                                            const SBeaconOptions& options)
{
    CTransmissionBits source(blocks, frames, options);
    std::vector<unsigned char> bits(TransmissionBitCount(blocks.size(), frames.size(), options));
    for (unsigned char& nBit : bits)
        nBit = source.NextBit();
    return bits;
}

uint64_t TransmissionBitCount(size_t nBlocks, size_t nFrames, const SBeaconOptions& options)
{
    // Widened before the sum; a negative idle count adds nothing. With two idle bytes a frame
    // takes 5200 + 16 bits.
    const uint64_t nIdleBits = 8 * static_cast<uint64_t>(std::max(0, options.nIdleBetween));
    return BeaconBitCount(nBlocks, options) + nFrames * (kCodedFrameSymbols + nIdleBits);
}
