/*
 * Checks the text made from a 514-byte block: the hex dump, the fixed section headers, the
 * spacecraft clock line and the text cut into 64-byte lines. The tests fill a block with zeros and
 * a few chosen bytes or with a pattern, pass its raw pointer to BlockText and compare the result
 * with text written out or rebuilt here. The comparisons go down to single blanks and line feeds,
 * so a change of spacing alone fails them.
 */
#include "BlockText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Block = std::array<unsigned char, 514>;

Block PatternBlock()
{
    // As 37 is odd, 256 neighbouring bytes all differ (11, 48, 85, ...), so reading from a
    // slightly wrong offset changes the text.
    Block block;
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 37 + 11);
    return block;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // getline drops line feeds, so the result is the same with or without one after the last line;
    // HexDump's test checks that on the text itself.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

TEST(HexDump, ShowsTheLineOfOffset010WithTwoSpacesBeforeTheNinthByte)
{
    Block block{};
    for (int i = 0; i < 16; ++i)
        block[0x10 + i] = static_cast<unsigned char>(0x41 + i);
    const std::string dump = BlockText::HexDump(block.data());
    // The match runs on into the next line's address, so nothing may follow the sixteenth byte.
    EXPECT_NE(dump.find("\n010-[41][42][43][44][45][46][47][48]  [49][4A][4B][4C][4D][4E][4F][50]"
                        "\n020-"),
              std::string::npos)
        << dump;
}

TEST(HexDump, IsAHeaderAnd32LinesOf16DataBytesWithoutTheCrc)
{
    Block block = PatternBlock();
    const std::string dump = BlockText::HexDump(block.data());
    EXPECT_EQ(dump.back(), ']') << "no line feed after the last line";

    const std::vector<std::string> lines = SplitLines(dump);
    // One header and 512 / 16 = 32 lines; the block's last two bytes must not appear.
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "adr-  0   1   2   3   4   5   6   7     8   9   A   B   C   D   E   F");
    for (int nLine = 0; nLine < 32; ++nLine)
    {
        // A line takes 4 + 16 * 4 + 2 = 70 characters and the closing null.
        char expected[80];
        int n = std::snprintf(expected, sizeof expected, "%03X-", nLine * 16);
        for (int k = 0; k < 16; ++k)
            n += std::snprintf(expected + n, sizeof expected - n, "%s[%02X]", k == 8 ? "  " : "",
                               block[nLine * 16 + k]);
        EXPECT_EQ(lines[nLine + 1], expected) << "line " << nLine;
    }
}

TEST(HexDump, UsesUpperCaseZeroPaddedDigits)
{
    Block block{};
    block[0] = 0x0A;
    block[1] = 0xFF;
    // 0x1F0 = 31 * 16 is the first byte of the last line.
    block[0x1F0] = 0xBC;
    const std::string dump = BlockText::HexDump(block.data());
    EXPECT_NE(dump.find("\n000-[0A][FF][00]"), std::string::npos);
    EXPECT_NE(dump.find("\n1F0-[BC][00]"), std::string::npos);
}

TEST(StatusHeaders, AreTheTabBannersOf66CharactersEndingInAnEmptyLine)
{
    const std::pair<std::string_view, std::string> cases[] = {
        {BlockText::kMainStatusHeader,
         "+=+=+=+=+=+=+=+=+=+=  M A I N    S T A T U S  +=+=+=+=+=+=+=+=+=\n\n"},
        {BlockText::kEventStatusHeader,
         "+=+=+=+=+=+=+=+=+=+  E V E N T    S T A T U S  +=+=+=+=+=+=+=+=+\n\n"},
        {BlockText::kNavigationHeader,
         "+=+=+=+=+=+=+=+=+=+=  N A V I G A T I O N   +=+=+=+=+=+=+=+=+=+=\n\n"},
        {BlockText::kTemperatureHeader,
         "+=+=+=+=+=++=+=+=  T E M P E R A T U R E S  +=+=+=+=+=+=+=+=+=+=\n\n"},
        {BlockText::kPowerHeader,
         "+=+=+=+=+=++=+=+=+=+=+=+  P O W E R  +=+=+=+=+=+=+=+=+=+=+=+=+=+\n\n"},
    };
    for (const auto& [header, expected] : cases)
    {
        EXPECT_EQ(header, expected);
        // 64 visible characters and two line feeds.
        EXPECT_EQ(header.size(), 66u) << expected;
    }
}

struct STimeCase
{
    std::array<unsigned char, 9> bytes; // block bytes 421..429
    const char* pLine;
};

class StatusTimeLine : public ::testing::TestWithParam<STimeCase>
{
};

TEST_P(StatusTimeLine, ReadsTheSpacecraftClockFromBytes421To429)
{
    Block block = PatternBlock();
    for (int i = 0; i < 9; ++i)
        block[421 + i] = GetParam().bytes[i];
    EXPECT_EQ(BlockText::StatusTimeLine(block.data()), std::string("\n") + GetParam().pLine + "\n");
}

// In the first case 80 is MA 128, 34 12 the orbit with its low byte first (0x1234 = 4660), then
// come hundredths 5, seconds 0x1E = 30, minutes 0x2D = 45, hours 0x0C = 12, and D2 04 is day 1234.
// Day and orbit are signed: 00 80 reads -32768. They are padded to five characters, which -32768
// overruns by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTimeLine,
    ::testing::Values(
        STimeCase{{0x80, 0x34, 0x12, 0x05, 0x1E, 0x2D, 0x0C, 0xD2, 0x04},
                  "AMSAT Day = 1234   Time = 12:45:30.05UTC  Orbit# = 4660   MA = 128"},
        STimeCase{{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
                  "AMSAT Day = -32768  Time = 00:00:00.00UTC  Orbit# = -32768  MA =   0"},
        STimeCase{{0xFF, 0xFF, 0xFF, 0x63, 0x3B, 0x3B, 0x17, 0xFF, 0x7F},
                  "AMSAT Day = 32767  Time = 23:59:59.99UTC  Orbit# = -1     MA = 255"},
        STimeCase{{0x07, 0x01, 0x00, 0x09, 0x08, 0x07, 0x06, 0x05, 0x00},
                  "AMSAT Day = 5      Time = 06:07:08.09UTC  Orbit# = 1      MA =   7"}));

TEST(LinedText, Ends64ByteLinesWithALineFeedAndKeepsZeroBytes)
{
    Block block = PatternBlock();
    block[3] = 0;
    // A line feed in the data counts as an ordinary byte: it lands at text[65], right after the
    // one added at text[64].
    block[64] = '\n';
    const std::string text = BlockText::LinedText(block.data(), 512);
    // 512 bytes and 8 added line feeds, so line n starts at n * 65.
    ASSERT_EQ(text.size(), 520u);
    for (int nLine = 0; nLine < 8; ++nLine)
    {
        const std::string expected(reinterpret_cast<const char*>(block.data()) + nLine * 64, 64);
        EXPECT_EQ(text.substr(nLine * 65, 64), expected) << "line " << nLine;
        EXPECT_EQ(text[nLine * 65 + 64], '\n') << "line " << nLine;
    }
    EXPECT_EQ(text[3], '\0');
}

} // namespace
