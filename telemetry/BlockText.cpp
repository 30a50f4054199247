/*
 * Renders the bytes of telemetry blocks as hex dumps, 64-character text lines and a clock line.
 * StatusText joins a caller's header, the leading text bytes and the clock line taken from fixed
 * offsets near byte 428. Nothing here checks lengths, so a status block must hold at least 430
 * bytes.
 */
#include "BlockText.h"

#include <cstdint>
#include <cstdio>

namespace BlockText
{

namespace
{

constexpr std::string_view kHexDumpHeader =
    "adr-  0   1   2   3   4   5   6   7     8   9   A   B   C   D   E   F";

// The spacecraft stores its 16-bit counters low byte first, as signed values.
int SignedLittleEndian16(const unsigned char* pBytes)
{
    // The cast to 16 bits brings the sign back: FE FF is 0xFFFE and gives -2.
    return static_cast<int16_t>(static_cast<uint16_t>(pBytes[0] | (pBytes[1] << 8)));
}

} // namespace

std::string HexDump(const unsigned char* pBlock)
{
    return HexDump(pBlock, kDataBytes);
}

std::string HexDump(const unsigned char* pBytes, int nBytes)
{
    std::string text(kHexDumpHeader);
    // Four characters a byte, plus seven a line: line feed, three-digit offset, dash and the
    // two-space gap.
    text.reserve(kHexDumpHeader.size() + nBytes * 4 + (nBytes / 16) * 7);
    char piece[16];
    for (int i = 0; i < nBytes; ++i)
    {
        int nLength;
        if (i % 16 == 0)
            nLength = std::snprintf(piece, sizeof piece, "\n%3.3X-[%2.2X]", i, pBytes[i]);
        else if (i % 16 == 8)
            nLength = std::snprintf(piece, sizeof piece, "  [%2.2X]", pBytes[i]);
        else
            nLength = std::snprintf(piece, sizeof piece, "[%2.2X]", pBytes[i]);
        text.append(piece, nLength);
    }
    return text;
}

std::string LinedText(const unsigned char* pBytes, int nBytes)
{
    std::string text;
    text.reserve(nBytes + nBytes / kLineBytes);
    for (int i = 0; i < nBytes; ++i)
    {
        text.push_back(static_cast<char>(pBytes[i]));
        // Only full lines are ended: 100 bytes give one line feed and 36 characters after it.
        if ((i + 1) % kLineBytes == 0)
            text.push_back('\n');
    }
    return text;
}

std::string StatusTimeLine(const unsigned char* pBlock)
{
    // Even with the widest field values the line takes 74 characters, so nLength stays within the
    // buffer.
    char line[128];
    const int nLength = std::snprintf(
        line, sizeof line,
        "\nAMSAT Day = %-5d  Time = %2.2d:%2.2d:%2.2d.%2.2dUTC  Orbit# = %-5d  MA = %3d\n",
        SignedLittleEndian16(pBlock + 428), pBlock[427], pBlock[426], pBlock[425], pBlock[424],
        SignedLittleEndian16(pBlock + 422), pBlock[421]);
    return std::string(line, nLength);
}

std::string StatusText(const unsigned char* pBlock, std::string_view header)
{
    std::string text(header);
    text += LinedText(pBlock, kStatusTextBytes);
    text += StatusTimeLine(pBlock);
    return text;
}

} // namespace BlockText
