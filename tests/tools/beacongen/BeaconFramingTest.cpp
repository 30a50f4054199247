/*
 * Checks how beacon blocks become bits, comparing the CRC, the framing and the bit layout with
 * expectations built by hand. The bitwise CRC from the test support is first tied to a known check
 * value, then serves as the yardstick for framed blocks and bit streams. The layout test builds
 * the expected bytes itself and packs the generated bits back into bytes, so both sides are
 * compared in the same form.
 */
#include "BeaconSignal.h"
#include "BeaconTestSupport.h"
#include "DemoBlocks.h"
#include "demod/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace beacontest;

namespace
{

BlockData FilledBlock(unsigned char nValue)
{
    BlockData block;
    block.fill(nValue);
    return block;
}

// The standard fixes the output of mt19937, so a seed gives the same block on every platform and a
// failure can be repeated.
BlockData RandomBlock(uint32_t nSeed)
{
    std::mt19937 engine(nSeed);
    BlockData block;
    for (unsigned char& nByte : block)
        nByte = static_cast<unsigned char>(engine() & 0xFF);
    return block;
}

} // namespace

TEST(BitwiseCrcReference, GivesTheCheckValueOfTheDigits)
{
    const char* pDigits = "123456789";
    const auto* pBytes = reinterpret_cast<const unsigned char*>(pDigits);
    EXPECT_EQ(BitwiseCrc16(pBytes, std::strlen(pDigits)), 0x29B1);
    EXPECT_EQ(Crc16CcittFalse(pBytes, std::strlen(pDigits)), 0x29B1);
}

TEST(FrameBlock, AppendsTheCrcOfTheDataHighByteFirst)
{
    std::vector<BlockData> blocks = {FilledBlock(0x00), FilledBlock(0xFF), RandomBlock(1),
                                     RandomBlock(2)};
    // Zero-filling gives the 503 bytes after the nine digits a defined value; the copy leaves out
    // the terminator.
    BlockData digits{};
    std::memcpy(digits.data(), "123456789", 9);
    blocks.push_back(digits);
    for (const BlockData& demo : DemoBlocks())
        blocks.push_back(demo);

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        SCOPED_TRACE("block " + std::to_string(i));
        const FramedBlock framed = FrameBlock(blocks[i]);
        EXPECT_TRUE(std::equal(blocks[i].begin(), blocks[i].end(), framed.begin()));
        const uint16_t nExpected = BitwiseCrc16(blocks[i].data(), blocks[i].size());
        EXPECT_EQ(framed[512], nExpected >> 8);
        EXPECT_EQ(framed[513], nExpected & 0xFF);
        // The receiver's test: the CRC over data and CRC together is zero.
        EXPECT_EQ(BitwiseCrc16(framed.data(), framed.size()), 0);
    }
}

TEST(BeaconBits, IdleByteGoesOutMostSignificantBitFirst)
{
    SBeaconOptions options;
    options.nIdleBefore = 1;
    const std::vector<unsigned char> bits = BeaconBits({}, options);
    const std::vector<unsigned char> expected = {0, 1, 0, 1, 0, 0, 0, 0}; // 0x50
    EXPECT_EQ(bits, expected);
}

TEST(BeaconBits, LaysOutIdleSyncDataCrcAndIdleInOrder)
{
    struct SCase
    {
        int nIdleBefore;
        int nIdleBetween;
        size_t nBlocks;
        int nExpectedBefore; // negative counts send nothing
        int nExpectedBetween;
    };
    // Idle bytes follow each block, the last included, so the second case gives 3 + 2 * (4 + 512 +
    // 2 + 2) = 1043 bytes, or 8344 bits. Without blocks just the leading idle remains.
    const SCase cases[] = {
        {0, 0, 1, 0, 0}, {3, 2, 2, 3, 2}, {5, 1, 0, 5, 1}, {40, 40, 3, 40, 40}, {-3, -1, 1, 0, 0},
    };

    for (const SCase& test : cases)
    {
        SCOPED_TRACE("idle before " + std::to_string(test.nIdleBefore) + ", between " +
                     std::to_string(test.nIdleBetween) + ", blocks " +
                     std::to_string(test.nBlocks));
        SBeaconOptions options;
        options.nIdleBefore = test.nIdleBefore;
        options.nIdleBetween = test.nIdleBetween;
        std::vector<BlockData> blocks;
        // Separate seeds make the blocks differ, so a swapped or repeated block shows up.
        for (size_t i = 0; i < test.nBlocks; ++i)
            blocks.push_back(RandomBlock(static_cast<uint32_t>(100 + i)));

        std::vector<unsigned char> expected(static_cast<size_t>(test.nExpectedBefore), 0x50);
        for (const BlockData& block : blocks)
        {
            expected.insert(expected.end(), {0x39, 0x15, 0xED, 0x30});
            expected.insert(expected.end(), block.begin(), block.end());
            const uint16_t nCrc = BitwiseCrc16(block.data(), block.size());
            expected.push_back(static_cast<unsigned char>(nCrc >> 8));
            expected.push_back(static_cast<unsigned char>(nCrc & 0xFF));
            expected.insert(expected.end(), static_cast<size_t>(test.nExpectedBetween), 0x50);
        }

        const std::vector<unsigned char> bits = BeaconBits(blocks, options);
        // PackBits drops a trailing group of fewer than eight bits and ORs shifted values
        // together, so the length and the 0-or-1 range must hold before its result can be
        // compared.
        ASSERT_EQ(bits.size(), 8 * expected.size());
        for (unsigned char nBit : bits)
            ASSERT_LE(nBit, 1);
        EXPECT_EQ(PackBits(bits), expected);
    }
}
