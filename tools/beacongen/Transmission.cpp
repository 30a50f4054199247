#include "Transmission.h"

#include <algorithm>

namespace
{

void Append(std::vector<unsigned char>& bits, const std::vector<unsigned char>& more)
{
    bits.insert(bits.end(), more.begin(), more.end());
}

} // namespace

std::vector<unsigned char> TransmissionBits(const std::vector<BlockData>& blocks,
                                            const std::vector<CodedPayload>& frames,
                                            const SBeaconOptions& options)
{
    // A block alone and an idle run alone, as BeaconBits makes them.
    SBeaconOptions bare = options;
    bare.nIdleBefore = 0;
    bare.nIdleBetween = 0;
    SBeaconOptions idleOnly = bare;
    idleOnly.nIdleBefore = options.nIdleBetween;
    const std::vector<unsigned char> idle = BeaconBits({}, idleOnly);

    std::vector<unsigned char> bits;
    bits.reserve(TransmissionBitCount(blocks.size(), frames.size(), options));
    idleOnly.nIdleBefore = options.nIdleBefore;
    Append(bits, BeaconBits({}, idleOnly));
    for (size_t i = 0; i < std::max(blocks.size(), frames.size()); ++i)
    {
        if (i < blocks.size())
        {
            Append(bits, BeaconBits({blocks[i]}, bare));
            Append(bits, idle);
        }
        if (i < frames.size())
        {
            const CodedFrameSymbols symbols = EncodeCodedFrame(frames[i]);
            bits.insert(bits.end(), symbols.begin(), symbols.end());
            Append(bits, idle);
        }
    }
    return bits;
}

uint64_t TransmissionBitCount(size_t nBlocks, size_t nFrames, const SBeaconOptions& options)
{
    const uint64_t nIdleBits = 8 * static_cast<uint64_t>(std::max(0, options.nIdleBetween));
    return BeaconBitCount(nBlocks, options) + nFrames * (kCodedFrameSymbols + nIdleBits);
}
