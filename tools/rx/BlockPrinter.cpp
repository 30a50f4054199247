/*
 * Formats received blocks for people and for programs. PrintSummaryLine and PrintJsonLine each
 * assemble one line from small helpers that turn a time, a frequency or an Eb/N0 into text, and
 * those helpers also settle how an unknown value is written. PrintPanelText and JsonString filter
 * bytes that could upset a terminal or break the JSON.
 */
#include "BlockPrinter.h"

#include "BeaconFormat.h"
#include "quadrel.h"

#include <cmath>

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
    // A printable type byte is shown as a character, 0x41 as 'A'; others as hex, such as 0x0A.
    if (nType >= 0x20 && nType < 0x7F)
        std::snprintf(type, sizeof(type), "'%c'", nType);
    else
        std::snprintf(type, sizeof(type), "0x%02X", nType);
    char verdict[32];
    // A repair that flipped decisions is reported in place of the CRC result; 0 (nothing flipped)
    // and -1 (repair off) both fall through to it.
    if (block.nRepaired > 0)
        std::snprintf(verdict, sizeof(verdict), "repaired (%d bit%s)", block.nRepaired,
                      block.nRepaired == 1 ? "" : "s");
    else
        std::snprintf(verdict, sizeof(verdict), "%s", block.bCrcOk ? "OK" : "bad");
    std::fprintf(pOut, "%s  block %s  CRC %s  %s  %s  (at %.2f s)\n",
                 UtcTimestamp(block.nTime).c_str(), type, verdict,
                 FrequencyText(block.dFrequencyHz).c_str(), EbN0Text(block.dEbN0Db).c_str(),
                 block.dSeconds);
}

void PrintPanelText(std::FILE* pOut, const std::string& text)
{
    // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and not as negative values.
    for (unsigned char c : text)
    {
        if (c == 0)
            break;
        // C1 controls (0x80 to 0x9F, as Latin-1) steer terminals as C0 ones do.
        if (c >= 0x80 && c < 0xA0)
            std::fputc('.', pOut);
        else if (c >= 0x80)
        {
            // Two bytes of UTF-8 carry the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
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
    std::fprintf(pOut,
                 "{\"kind\":\"uncoded\"%s,\"time\":\"%s\",\"offset_s\":%.2f,\"type\":\"%s\","
                 "\"crc_ok\":%s,\"frequency_hz\":%s,",
                 InputJson(block.pInput).c_str(), UtcTimestamp(block.nTime).c_str(), block.dSeconds,
                 type, block.bCrcOk ? "true" : "false", FrequencyJson(block.dFrequencyHz).c_str());
    // LoErrorJson brings its own trailing comma and InputJson its leading one, so the line stays
    // valid JSON when either is empty.
    std::fprintf(pOut, "%s\"ebn0_db\":%s,", LoErrorJson(block.dLoErrorHz).c_str(),
                 EbN0Json(block.dEbN0Db).c_str());
    // Zero is written and -1 leaves the key out, which tells a repair that changed nothing from
    // repair switched off.
    if (block.nRepaired >= 0)
        std::fprintf(pOut, "\"repaired\":%d,", block.nRepaired);
    std::fputs("\"bytes\":\"", pOut);
    for (int n = 0; n < RX_BLOCK_BYTES; ++n)
        std::fprintf(pOut, "%02x", block.pBytes[n]);
    std::fputs("\"}\n", pOut);
}

std::string LoErrorJson(double dLoErrorHz)
{
    if (std::isnan(dLoErrorHz))
        return "";
    char text[64];
    std::snprintf(text, sizeof(text), "\"lo_error_hz\":%.4f,", dLoErrorHz);
    return text;
}

std::string FrequencyText(double dHz)
{
    // The comparison must be strict: kUnknownHz is minus infinity, and negative offsets are real
    // frequencies.
    return dHz > kUnknownHz ? std::to_string(std::lround(dHz)) + " Hz"
                            : std::string("frequency unknown");
}

std::string FrequencyJson(double dHz)
{
    char text[32] = "null";
    if (dHz > kUnknownHz)
        std::snprintf(text, sizeof(text), "%.4f", dHz);
    return text;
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
    // This text holds a second key after the number, so it fits only where a member's value stands
    // in an object.
    if (dEbN0Db >= BeaconFormat::kHighestEbN0Db)
        std::snprintf(text, sizeof(text), "%.2f,\"ebn0_above\":true", BeaconFormat::kHighestEbN0Db);
    else if (dEbN0Db > kNoEbN0)
        std::snprintf(text, sizeof(text), "%.2f", dEbN0Db);
    return text;
}

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (size_t n = 0; n < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (c == '"' || c == '\\')
        {
            json += '\\';
            json += static_cast<char>(c);
            ++n;
            continue;
        }
        if (c < 0x20 || c == 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            json += escaped;
            ++n;
            continue;
        }
        // A whole UTF-8 sequence passes; anything else is one replacement character.
        const int nLength = c < 0x80                 ? 1
                            : c >= 0xC2 && c <= 0xDF ? 2
                            : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xF0 && c <= 0xF4 ? 4
                                                     : 0;
        // Length 0 marks a byte that cannot start a sequence, such as a stray continuation byte or
        // 0xC0. The size test comes first, so the loop below never reads past the end.
        bool bWhole = nLength > 0 && n + static_cast<size_t>(nLength) <= text.size();
        for (int k = 1; bWhole && k < nLength; ++k)
            bWhole = (static_cast<unsigned char>(text[n + static_cast<size_t>(k)]) & 0xC0) == 0x80;
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        if (bWhole && nLength > 2)
        {
            // The second byte alone decides these cases: E0 80 would be overlong, ED A0 starts a
            // surrogate, and F4 90 lies past the last code point.
            const unsigned char next = static_cast<unsigned char>(text[n + 1]);
            bWhole = !(c == 0xE0 && next < 0xA0) && !(c == 0xED && next > 0x9F) &&
                     !(c == 0xF0 && next < 0x90) && !(c == 0xF4 && next > 0x8F);
        }
        if (bWhole)
        {
            json.append(text, n, static_cast<size_t>(nLength));
            n += static_cast<size_t>(nLength);
        }
        else
        {
            json += "\\ufffd";
            // Only one byte is skipped, so a good character after a broken start survives: E2 41
            // gives U+FFFD and then A.
            ++n;
        }
    }
    return json + "\"";
}

std::string InputJson(const std::string* pInput)
{
    return pInput ? ",\"input\":" + JsonString(*pInput) : std::string();
}
