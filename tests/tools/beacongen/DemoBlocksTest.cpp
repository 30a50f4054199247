/*
 * Checks the ready-made 512-byte blocks that DemoBlocks() returns, and ReadBlockFile, which splits
 * a file into such blocks. Byte 0 of a block is its type; the DemoBlocks tests pick blocks by it,
 * then look at fixed offsets or at the bytes as text. The ReadBlockFile tests write their own
 * files, and a refused file must leave the caller's vector as it was and be named in the error.
 */
#include "DemoBlocks.h"
#include "BeaconTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace beacontest;

namespace
{

bool IsPrintable(unsigned char nByte)
{
    return nByte >= 0x20 && nByte < 0x7F;
}

// Gives the first block whose byte 0 is the type, or null when there is none. The pointer leads
// into the caller's vector, so that vector must outlive it and stay unchanged.
const BlockData* FindType(const std::vector<BlockData>& blocks, char type)
{
    for (const BlockData& block : blocks)
        if (block[0] == static_cast<unsigned char>(type))
            return &block;
    return nullptr;
}

// Puts the low byte first and takes the 16 bits as signed: 0x2C 0x01 gives 300, 0xFF 0xFF gives
// -1. Both nAt and nAt + 1 must lie inside the block.
int Le16(const BlockData& block, size_t nAt)
{
    return static_cast<int16_t>(block[nAt] | (block[nAt + 1] << 8));
}

} // namespace

TEST(DemoBlocks, HoldOneBlockOfEachRenderedTypeAndAnotherType)
{
    const std::vector<BlockData> blocks = DemoBlocks();
    std::set<unsigned char> types;
    for (const BlockData& block : blocks)
        types.insert(block[0]);
    EXPECT_EQ(types.size(), blocks.size()) << "a type appears twice";
    for (char type : {'A', 'E', 'K', 'L', 'M', 'N'})
        EXPECT_EQ(types.count(static_cast<unsigned char>(type)), 1u) << type;
    // Six types are named above; as no type repeats, the seventh block must be of another one.
    EXPECT_EQ(blocks.size(), 7u);
}

TEST(DemoBlocks, StatusBlocksCarryTextAndAPlausibleTime)
{
    const std::vector<BlockData> blocks = DemoBlocks();
    for (char type : {'A', 'E'})
    {
        SCOPED_TRACE(std::string("type ") + type);
        const BlockData* pBlock = FindType(blocks, type);
        // Leaves the test when a type is missing, so the unchecked dereferences after the loop are
        // reached only with both blocks there.
        ASSERT_NE(pBlock, nullptr);
        const BlockData& block = *pBlock;
        // The status text shows the first 256 bytes; a zero would cut it short.
        EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 256, IsPrintable));

        const int nDay = Le16(block, 428);
        const int nOrbit = Le16(block, 422);
        EXPECT_GT(nDay, 0);
        EXPECT_GT(nOrbit, 0);
        EXPECT_LT(block[427], 24);  // hours
        EXPECT_LT(block[426], 60);  // minutes
        EXPECT_LT(block[425], 60);  // seconds
        EXPECT_LT(block[424], 100); // hundredths
    }
    // Two different moments, so a receiver showing the wrong block is noticed.
    const BlockData& main = *FindType(blocks, 'A');
    const BlockData& event = *FindType(blocks, 'E');
    // Bytes 421 to 429 take in the orbit, the clock fields and the day; one differing byte among
    // them is enough.
    EXPECT_FALSE(std::equal(main.begin() + 421, main.begin() + 430, event.begin() + 421));
}

TEST(DemoBlocks, MailboxBlocksAreTextPaddedWithZeros)
{
    const std::vector<BlockData> blocks = DemoBlocks();
    for (char type : {'K', 'L', 'M', 'N'})
    {
        SCOPED_TRACE(std::string("type ") + type);
        const BlockData* pBlock = FindType(blocks, type);
        ASSERT_NE(pBlock, nullptr);
        // Without a zero this is end(), 512 bytes on, and the padding check fails.
        const auto textEnd = std::find(pBlock->begin(), pBlock->end(), 0);
        EXPECT_GE(textEnd - pBlock->begin(), 128) << "at least two lines of text";
        EXPECT_LT(textEnd - pBlock->begin(), 512) << "no zero padding";
        EXPECT_TRUE(std::all_of(pBlock->begin(), textEnd, IsPrintable));
        EXPECT_TRUE(std::all_of(textEnd, pBlock->end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST(DemoBlocks, OtherBlockHoldsBinaryData)
{
    const std::vector<BlockData> blocks = DemoBlocks();
    const std::string rendered = "AEKLMN";
    const auto other =
        std::find_if(blocks.begin(), blocks.end(),
                     [&](const BlockData& block)
                     { return rendered.find(static_cast<char>(block[0])) == std::string::npos; });
    ASSERT_NE(other, blocks.end());
    EXPECT_TRUE(
        std::any_of(other->begin(), other->end(), [](unsigned char b) { return b >= 0x80; }));
    EXPECT_TRUE(std::any_of(other->begin(), other->end(),
                            [](unsigned char b) { return b > 0 && b < 0x20; }));
}

TEST(ReadBlockFile, ReadsEveryRecordInOrder)
{
    std::vector<unsigned char> bytes(3 * 512);
    // i * 31 repeats every 256 bytes, so all records would be alike without i / 512. With it they
    // start with 0, 1 and 2, and a swapped or repeated record shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + i / 512) & 0xFF);
    const std::string path = TempPath("three.raw");
    WriteFileBytes(path, bytes);

    std::vector<BlockData> blocks;
    std::string error;
    ASSERT_TRUE(ReadBlockFile(path, &blocks, &error)) << error;
    ASSERT_EQ(blocks.size(), 3u);
    for (size_t b = 0; b < 3; ++b)
        EXPECT_TRUE(std::equal(blocks[b].begin(), blocks[b].end(), bytes.begin() + 512 * b));
    std::filesystem::remove(path);
}

TEST(ReadBlockFile, RejectsFilesThatAreNotWholeRecords)
{
    struct SCase
    {
        const char* pName;
        int nBytes; // -1: no file, -2: a directory
        const char* pReason;
    };
    const SCase cases[] = {
        {"empty.raw", 0, "empty"},
        {"short.raw", 511, "not a multiple of 512"},
        {"long.raw", 700, "not a multiple of 512"},
        {"missing.raw", -1, "No such file"},
        {"dir.raw", -2, "directory"},
    };

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.pName);
        const std::string path = TempPath(test.pName);
        if (test.nBytes >= 0)
            WriteFileBytes(path, std::vector<unsigned char>(static_cast<size_t>(test.nBytes), 7));
        else if (test.nBytes == -2)
            std::filesystem::create_directory(path);

        // One block of a known value goes in, so that a failed read which clears or changes the
        // vector is caught.
        std::vector<BlockData> blocks(1);
        blocks[0].fill(0xAB);
        const std::vector<BlockData> before = blocks;
        std::string error;
        EXPECT_FALSE(ReadBlockFile(path, &blocks, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(test.pReason), std::string::npos) << error;
        EXPECT_EQ(blocks, before);
        // Also deletes the empty directory, and just returns false for the file that was never
        // made.
        std::filesystem::remove(path);
    }
}
