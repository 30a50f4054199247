/*
 * Turns a coded frame's decoding result and bytes into text: a one-line verdict, a printable view
 * and a hex view, the last two with fixed line lengths.
 */
#include "CodedFrameText.h"

#include <cstdio>

namespace CodedFrameText
{

std::string Verdict(bool bDecoded, const int nCorrected[2])
{
    char szText[48];
    // The counts are printed only for a decoded frame; otherwise just their signs matter, so {-1,
    // 4} names codeword 0.
    if (bDecoded)
        std::snprintf(szText, sizeof szText, "RS corrected %d+%d bytes", nCorrected[0],
                      nCorrected[1]);
    else
        std::snprintf(szText, sizeof szText, "FAILED (RS codeword %s)",
                      nCorrected[0] < 0 && nCorrected[1] < 0 ? "0 and 1"
                      : nCorrected[0] < 0                    ? "0"
                                                             : "1");
    return szText;
}

std::string Lines(const unsigned char* pBytes)
{
    std::string text;
    text.reserve(RX_CODED_FRAME_BYTES + RX_CODED_FRAME_BYTES / kTextLineLength);
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
    {
        const unsigned char c = pBytes[n];
        // Line feeds within the data become '.' too, so the line count never depends on the
        // content.
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        if (n % kTextLineLength == kTextLineLength - 1)
            text += '\n';
    }
    return text;
}

std::string Hex(const unsigned char* pBytes)
{
    std::string text;
    text.reserve(RX_CODED_FRAME_BYTES * 3);
    char szByte[4];
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
    {
        std::snprintf(szByte, sizeof szByte, "%02x", pBytes[n]);
        text += szByte;
        // The separator is a space or a line feed, never both, which makes exactly three
        // characters a byte.
        text += n % kHexLineLength == kHexLineLength - 1 ? '\n' : ' ';
    }
    return text;
}

} // namespace CodedFrameText
