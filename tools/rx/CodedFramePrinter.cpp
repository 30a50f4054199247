/*
 * Writes one coded frame to a stream as a summary line, text lines, a hex dump or a JSON object.
 * The functions keep no state and do not look at write errors, which leaves checking the stream to
 * the caller.
 */
#include "CodedFramePrinter.h"

#include "BlockPrinter.h"
#include "BlockText.h"
#include "CodedFrameText.h"

void PrintCodedSummaryLine(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    std::fprintf(pOut, "%s  coded  %s  %s  %s  (at %.2f s)\n", UtcTimestamp(frame.nTime).c_str(),
                 CodedFrameText::Verdict(frame.bDecoded, frame.nCorrected).c_str(),
                 FrequencyText(frame.dFrequencyHz).c_str(), EbN0Text(frame.dEbN0Db).c_str(),
                 frame.dSeconds);
}

void PrintCodedText(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    std::fputs(CodedFrameText::Lines(frame.pBytes).c_str(), pOut);
}

void PrintCodedHex(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    PrintPanelText(pOut, BlockText::HexDump(frame.pBytes, RX_CODED_FRAME_BYTES));
}

// The object is put together in several writes. InputJson's piece must bring its own leading comma
// and LoErrorJson's its own trailing one, since the formats have none for them.
void PrintCodedJsonLine(std::FILE* pOut, const SReceivedCodedFrame& frame)
{
    std::fprintf(pOut,
                 "{\"kind\":\"coded\"%s,\"time\":\"%s\",\"offset_s\":%.2f,\"rs_ok\":%s,"
                 "\"rs_corrected\":[%d,%d],\"frequency_hz\":%s,",
                 InputJson(frame.pInput).c_str(), UtcTimestamp(frame.nTime).c_str(), frame.dSeconds,
                 frame.bDecoded ? "true" : "false", frame.nCorrected[0], frame.nCorrected[1],
                 FrequencyJson(frame.dFrequencyHz).c_str());
    std::fprintf(pOut, "%s\"ebn0_db\":%s,", LoErrorJson(frame.dLoErrorHz).c_str(),
                 EbN0Json(frame.dEbN0Db).c_str());
    // A negative nDetector leaves the key out instead of writing a null.
    if (frame.nDetector >= 0)
        std::fprintf(pOut, "\"detector\":\"%s\",",
                     frame.nDetector == RX_DETECTOR_COHERENT ? "coherent" : "differential");
    std::fputs("\"bytes\":\"", pOut);
    // Two digits a byte, zero-padded: 0x0A becomes "0a", so byte n starts at character 2n.
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        std::fprintf(pOut, "%02x", frame.pBytes[n]);
    std::fputs("\"}\n", pOut);
}
