#include "CodedFramePrinter.h"

#include "BlockPrinter.h"

namespace
{
constexpr int kTextLineLength = 64;
constexpr int kHexLineLength = 32;
} // namespace

void PrintCodedSummaryLine(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    char verdict[48];
    if (frame.bDecoded)
        std::snprintf(verdict, sizeof(verdict), "RS corrected %d+%d bytes", frame.nCorrected[0],
                      frame.nCorrected[1]);
    else
        std::snprintf(verdict, sizeof(verdict), "FAILED (RS codeword %s)",
                      frame.nCorrected[0] < 0 && frame.nCorrected[1] < 0 ? "0 and 1"
                      : frame.nCorrected[0] < 0                          ? "0"
                                                                         : "1");
    std::fprintf(pOut, "%s  coded  %s  %d Hz  (at %.2f s)\n", UtcTimestamp(frame.nTime).c_str(),
                 verdict, frame.nFrequency, frame.dSeconds);
}

void PrintCodedText(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
    {
        const unsigned char c = frame.pBytes[n];
        std::fputc(c >= 0x20 && c < 0x7F ? c : '.', pOut);
        if (n % kTextLineLength == kTextLineLength - 1)
            std::fputc('\n', pOut);
    }
}

void PrintCodedHex(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        std::fprintf(pOut, n % kHexLineLength == kHexLineLength - 1 ? "%02x\n" : "%02x ",
                     frame.pBytes[n]);
}

void PrintCodedJsonLine(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    std::fprintf(pOut,
                 "{\"kind\":\"coded\",\"time\":\"%s\",\"offset_s\":%.2f,\"rs_ok\":%s,"
                 "\"rs_corrected\":[%d,%d],\"frequency_hz\":%d,\"bytes\":\"",
                 UtcTimestamp(frame.nTime).c_str(), frame.dSeconds,
                 frame.bDecoded ? "true" : "false", frame.nCorrected[0], frame.nCorrected[1],
                 frame.nFrequency);
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        std::fprintf(pOut, "%02x", frame.pBytes[n]);
    std::fputs("\"}\n", pOut);
}
