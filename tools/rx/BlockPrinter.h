// How the headless receiver writes a received block: a summary line and the
// document's rendering, or one JSON object per line.
#pragma once

#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

struct SReceivedBlock
{
    const unsigned char* pBytes; // 514 bytes: data and CRC
    bool bCrcOk;
    double dFrequencyHz; // the beacon's measured frequency, or kUnknownHz
    double dSeconds;     // position in the input where the block was complete
    std::time_t nTime;   // when it was received
    int nRepaired;       // decisions the repair flipped; -1 with repair off
    double dEbN0Db;      // the block's Eb/N0 in dB; kNoEbN0 when no carrier was measured
    const std::string* pInput = nullptr; // the input it came from, when a run has several
    // From I/Q with the centre and the beacon's own frequency known: the received frequency
    // less the beacon's; NaN otherwise.
    double dLoErrorHz = std::numeric_limits<double>::quiet_NaN();
};

inline constexpr double kNoEbN0 = -99.0;
// The frequency of a block or frame when the beacon's carrier is not locked: the
// demodulator's tuning may be an alias of it, one bit rate or more away, so it is not said.
// Below every frequency, for I/Q gives offsets of either sign from the centre.
inline constexpr double kUnknownHz = -std::numeric_limits<double>::infinity();

// ,"lo_error_hz":-12.3456 when dLoErrorHz is a number; empty otherwise.
std::string LoErrorJson(double dLoErrorHz);

// "1607 Hz" (whole hertz), or "frequency unknown" for kUnknownHz.
std::string FrequencyText(double dHz);
// The JSON value: the number with its fraction in every kind of line, or null for
// kUnknownHz.
std::string FrequencyJson(double dHz);
// "Eb/N0 12.3 dB", or "Eb/N0 unknown" for kNoEbN0; the JSON value, or null.
std::string EbN0Text(double dEbN0Db);
std::string EbN0Json(double dEbN0Db);

// text as a JSON string, quotes included: escaped, and bytes that are not UTF-8 (a file
// name may hold any) as U+FFFD.
std::string JsonString(const std::string& text);
// ,"input":"a.wav" after a line's kind, when pInput is given; empty otherwise.
std::string InputJson(const std::string* pInput);

// "2026-12-17T02:03:12Z": the UTC time as ISO 8601.
std::string UtcTimestamp(std::time_t nTime);

void PrintSummaryLine(std::FILE* pOut, const SReceivedBlock& block);

// Text the receiver shows for a block: up to its first zero byte, 8-bit characters as
// Latin-1 turned into UTF-8, control characters other than line feeds as '.'.
void PrintPanelText(std::FILE* pOut, const std::string& text);

void PrintJsonLine(std::FILE* pOut, const SReceivedBlock& block);
