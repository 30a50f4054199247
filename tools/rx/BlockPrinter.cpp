#include "BlockPrinter.h"

#include "BeaconFormat.h"
#include "quadrel.h"

std::string UtcTimestamp(std::time_t nTime)
{
    std::tm utc;
    gmtime_r(&nTime, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void PrintSummaryLine(std::FILE* pOut, const SReceivedBlock& block)
{
    const unsigned char nType = block.pBytes[0];
    char type[8];
    if (nType >= 0x20 && nType < 0x7F)
        std::snprintf(type, sizeof(type), "'%c'", nType);
    else
        std::snprintf(type, sizeof(type), "0x%02X", nType);
    char verdict[32];
    if (block.nRepaired > 0)
        std::snprintf(verdict, sizeof(verdict), "repaired (%d bit%s)", block.nRepaired,
                      block.nRepaired == 1 ? "" : "s");
    else
        std::snprintf(verdict, sizeof(verdict), "%s", block.bCrcOk ? "OK" : "bad");
    std::fprintf(pOut, "%s  block %s  CRC %s  %s  %s  (at %.2f s)\n",
                 UtcTimestamp(block.nTime).c_str(), type, verdict,
                 FrequencyText(block.nFrequency).c_str(), EbN0Text(block.dEbN0Db).c_str(),
                 block.dSeconds);
}

void PrintPanelText(std::FILE* pOut, const std::string& text)
{
    for (unsigned char c : text)
    {
        if (c == 0)
            break;
        // C1 controls (0x80 to 0x9F, as Latin-1) steer terminals as C0 ones do.
        if (c >= 0x80 && c < 0xA0)
            std::fputc('.', pOut);
        else if (c >= 0x80)
        {
            std::fputc(0xC0 | (c >> 6), pOut);
            std::fputc(0x80 | (c & 0x3F), pOut);
        }
        else
            std::fputc(c == '\n' || (c >= 0x20 && c != 0x7F) ? c : '.', pOut);
    }
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', pOut);
}

void PrintJsonLine(std::FILE* pOut, const SReceivedBlock& block)
{
    const unsigned char nType = block.pBytes[0];
    char type[8];
    if (nType >= 0x20 && nType < 0x7F && nType != '"' && nType != '\\')
        std::snprintf(type, sizeof(type), "%c", nType);
    else
        std::snprintf(type, sizeof(type), "\\u%04x", nType);
    std::fprintf(
        pOut,
        "{\"kind\":\"uncoded\",\"time\":\"%s\",\"offset_s\":%.2f,\"type\":\"%s\",\"crc_ok\":%s,"
        "\"frequency_hz\":%s,",
        UtcTimestamp(block.nTime).c_str(), block.dSeconds, type, block.bCrcOk ? "true" : "false",
        FrequencyJson(block.nFrequency).c_str());
    std::fprintf(pOut, "\"ebn0_db\":%s,", EbN0Json(block.dEbN0Db).c_str());
    if (block.nRepaired >= 0)
        std::fprintf(pOut, "\"repaired\":%d,", block.nRepaired);
    std::fputs("\"bytes\":\"", pOut);
    for (int n = 0; n < RX_BLOCK_BYTES; ++n)
        std::fprintf(pOut, "%02x", block.pBytes[n]);
    std::fputs("\"}\n", pOut);
}

std::string FrequencyText(int nHz)
{
    return nHz == kUnknownHz ? std::string("frequency unknown") : std::to_string(nHz) + " Hz";
}

std::string FrequencyJson(int nHz)
{
    return nHz == kUnknownHz ? std::string("null") : std::to_string(nHz);
}

std::string EbN0Text(double dEbN0Db)
{
    char text[32] = "Eb/N0 unknown";
    if (dEbN0Db >= BeaconFormat::kHighestEbN0Db)
        std::snprintf(text, sizeof(text), "Eb/N0 >%.0f dB", BeaconFormat::kHighestEbN0Db);
    else if (dEbN0Db > kNoEbN0)
        std::snprintf(text, sizeof(text), "Eb/N0 %.1f dB", dEbN0Db);
    return text;
}

std::string EbN0Json(double dEbN0Db)
{
    // At the ceiling the value is a floor, and says so beside it.
    char text[48] = "null";
    if (dEbN0Db >= BeaconFormat::kHighestEbN0Db)
        std::snprintf(text, sizeof(text), "%.2f,\"ebn0_above\":true", BeaconFormat::kHighestEbN0Db);
    else if (dEbN0Db > kNoEbN0)
        std::snprintf(text, sizeof(text), "%.2f", dEbN0Db);
    return text;
}
