// The record of everything received, as an export writes it: a summary, then every block
// and coded frame in the order they came, each with its UTC time and verdict.
#include "ReceivedRecord.h"

#include "BlockText.h"
#include "CodedFrameText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The offsets added below all stay within this minute: 11 + 48 gives 03:00:59.
constexpr std::time_t kFirst = 1797562811; // 2026-12-18 03:00:11 UTC

// Only the type byte differs between two blocks, so a mix-up in the record shows in the first byte
// of the dump.
std::array<unsigned char, RX_BLOCK_BYTES> Block(char cType)
{
    std::array<unsigned char, RX_BLOCK_BYTES> block{};
    block.fill(0x5A);
    block[0] = static_cast<unsigned char>(cType);
    return block;
}

// A failed frame carries -1 for its first codeword, the same form the verdict text is built from.
RX_CODED_FRAME Frame(bool bDecoded)
{
    RX_CODED_FRAME frame{};
    std::memset(frame.bytes, 'q', sizeof frame.bytes);
    frame.bDecoded = bDecoded;
    frame.nCorrected[0] = bDecoded ? 2 : -1;
    frame.nCorrected[1] = 0;
    return frame;
}

} // namespace

// Blocks and frames are added alternately, so grouping them by kind would break the expected text.
TEST(ReceivedRecord, KeepsEveryBlockAndFrameInOrderWithItsVerdict)
{
    CReceivedRecord record;
    EXPECT_TRUE(record.IsEmpty());
    const auto a = Block('A');
    const auto n = Block('N');
    const auto k = Block('K');
    record.AddBlock(a.data(), true, 0, kFirst);
    record.AddFrame(Frame(true), kFirst + 13);
    record.AddBlock(n.data(), false, 3, kFirst + 24); // a bad block has nothing repaired
    record.AddFrame(Frame(false), kFirst + 37);
    record.AddBlock(k.data(), true, 1, kFirst + 48);
    EXPECT_EQ(record.BlockCount(), 3);
    EXPECT_EQ(record.FrameCount(), 2);

    // The decoded frame is written as text lines and hex, the failed one as hex only. Block 'N'
    // was added with 3 repaired bits but a bad CRC, so its line must read "CRC bad" with no repair
    // note.
    const std::string expected =
        "3 blocks (2 good, 1 bad), 2 coded frames (1 decoded)\n"
        "\n2026-12-18 03:00:11 UTC  block 'A'  CRC OK\n" +
        BlockText::HexDump(a.data()) + "\n" + "\n2026-12-18 03:00:24 UTC  coded frame  " +
        CodedFrameText::Verdict(true, Frame(true).nCorrected) + "\n" +
        CodedFrameText::Lines(Frame(true).bytes) + CodedFrameText::Hex(Frame(true).bytes) +
        "\n2026-12-18 03:00:35 UTC  block 'N'  CRC bad\n" + BlockText::HexDump(n.data()) + "\n" +
        "\n2026-12-18 03:00:48 UTC  coded frame  " +
        CodedFrameText::Verdict(false, Frame(false).nCorrected) + "\n" +
        CodedFrameText::Hex(Frame(false).bytes) +
        "\n2026-12-18 03:00:59 UTC  block 'K'  CRC OK, repaired (1 bit flipped)\n" +
        BlockText::HexDump(k.data()) + "\n";
    EXPECT_EQ(record.Text(), expected);

    record.Clear();
    EXPECT_TRUE(record.IsEmpty());
    // An empty record still yields its summary line, with every count at zero.
    EXPECT_EQ(record.Text(), "0 blocks (0 good, 0 bad), 0 coded frames (0 decoded)\n");
}
