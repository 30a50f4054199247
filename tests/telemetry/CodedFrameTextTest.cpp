/*
 * Checks the three texts made for a coded frame: the verdict on its two Reed-Solomon codewords,
 * its bytes as printable characters and its bytes in hex. The frames are counting patterns, so the
 * character expected at each position follows from the position alone.
 */
#include "CodedFrameText.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodedFrameText, VerdictSaysHowEachCodewordDecoded)
{
    struct SCase
    {
        bool bDecoded;
        int nCorrected[2];
        const char* pExpected;
    };
    // A count of -1 marks a codeword that failed. One failure fails the frame, and the other
    // codeword's count is then left out: {5, -1} names only codeword 1.
    const SCase cases[] = {
        {true, {0, 0}, "RS corrected 0+0 bytes"},
        {true, {3, 16}, "RS corrected 3+16 bytes"},
        {false, {-1, 2}, "FAILED (RS codeword 0)"},
        {false, {5, -1}, "FAILED (RS codeword 1)"},
        {false, {-1, -1}, "FAILED (RS codeword 0 and 1)"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CodedFrameText::Verdict(c.bDecoded, c.nCorrected), c.pExpected)
            << c.nCorrected[0] << "+" << c.nCorrected[1];
}

TEST(CodedFrameText, LinesAreFourOf64PrintableCharacters)
{
    unsigned char bytes[RX_CODED_FRAME_BYTES];
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        bytes[n] = static_cast<unsigned char>(n);
    const std::string text = CodedFrameText::Lines(bytes);
    ASSERT_EQ(text.size(), 4u * 65u);
    for (int nLine = 0; nLine < 4; ++nLine)
    {
        EXPECT_EQ(text[nLine * 65 + 64], '\n');
        for (int n = 0; n < 64; ++n)
        {
            // Codes from 0x20 to 0x7E stand for themselves; the others become a dot, so data
            // cannot break a line.
            const int nByte = nLine * 64 + n;
            const char expected = nByte >= 0x20 && nByte < 0x7F ? static_cast<char>(nByte) : '.';
            EXPECT_EQ(text[nLine * 65 + n], expected) << nByte;
        }
    }
}

TEST(CodedFrameText, HexHas32BytesALine)
{
    unsigned char bytes[RX_CODED_FRAME_BYTES];
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        bytes[n] = static_cast<unsigned char>(255 - n);
    const std::string text = CodedFrameText::Hex(bytes);
    // Two digits and a separator for each byte; the separator is a line feed after every 32nd, as
    // after byte 31 (255 - 31 = 0xe0).
    ASSERT_EQ(text.size(), static_cast<size_t>(RX_CODED_FRAME_BYTES * 3));
    EXPECT_EQ(text.substr(0, 9), "ff fe fd ");
    EXPECT_EQ(text.substr(31 * 3, 3), "e0\n");
    EXPECT_EQ(text.substr(32 * 3, 3), "df ");
    EXPECT_EQ(text.substr(text.size() - 3), "00\n");
}
