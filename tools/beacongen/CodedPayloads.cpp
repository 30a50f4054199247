/*
 * Produces the fixed-size data of coded frames from text, from a file or from a seeded generator.
 * The text and file functions return false with a reason on input that does not fit, and write to
 * the caller's payload only after their checks have passed.
 */
#include "CodedPayloads.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

bool PayloadFromText(const std::string& text, CodedPayload* pPayload, std::string* pError)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < text.size())
    {
        size_t nEnd = text.find('\n', nStart);
        const bool bNewline = nEnd != std::string::npos;
        if (!bNewline)
            nEnd = text.size();
        const std::string line = text.substr(nStart, nEnd - nStart);
        // Cuts a long line into pieces of 64 characters: 130 characters give 64, 64 and 2, and
        // exactly 64 give one. The second half of the condition lets an empty line through once,
        // so that a blank line in the text still takes up a line of the payload.
        for (size_t nAt = 0; nAt < line.size() || (nAt == 0 && line.empty());
             nAt += kPayloadLineLength)
            lines.push_back(line.substr(nAt, kPayloadLineLength));
        nStart = bNewline ? nEnd + 1 : nEnd;
    }
    if (lines.size() > static_cast<size_t>(kPayloadLines))
    {
        *pError = "the payload text takes " + std::to_string(lines.size()) +
                  " lines; a coded frame holds " + std::to_string(kPayloadLines) + " lines of " +
                  std::to_string(kPayloadLineLength) + " characters";
        return false;
    }
    pPayload->fill(' ');
    for (size_t n = 0; n < lines.size(); ++n)
        std::copy(lines[n].begin(), lines[n].end(),
                  pPayload->begin() + static_cast<std::ptrdiff_t>(n * kPayloadLineLength));
    return true;
}

bool ReadPayloadFile(const std::string& path, CodedPayload* pPayload, std::string* pError)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        *pError = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    // One byte more than a payload tells a longer file from an exact one.
    std::vector<char> bytes(kCodedPayloadBytes + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::streamsize nRead = file.gcount();
    // A short file ends in eof, which is not a read error; its size is reported below instead.
    if (file.bad() || (!file.eof() && nRead < static_cast<std::streamsize>(bytes.size())))
    {
        *pError = "cannot read '" + path + "'";
        return false;
    }
    if (nRead != kCodedPayloadBytes)
    {
        *pError =
            "'" + path + "' must hold exactly " + std::to_string(kCodedPayloadBytes) + " bytes, " +
            (nRead > kCodedPayloadBytes ? "it holds more" : "it holds " + std::to_string(nRead));
        return false;
    }
    std::copy_n(bytes.begin(), kCodedPayloadBytes, pPayload->begin());
    return true;
}

std::vector<CodedPayload> RandomPayloads(int nCount, uint32_t nSeed)
{
    // The second seed word separates this sequence from that of an mt19937 seeded with nSeed
    // alone. A negative count gives no payloads.
    std::seed_seq seed{nSeed, 0xC0DEDu};
    std::mt19937 engine(seed);
    std::vector<CodedPayload> payloads(static_cast<size_t>(std::max(0, nCount)));
    for (CodedPayload& payload : payloads)
        for (unsigned char& nByte : payload)
            nByte = static_cast<unsigned char>(engine() & 0xFF);
    return payloads;
}
