// Helpers for the coded frames' tests: the published test payloads, hex and bit strings,
// and soft values for symbols.
#pragma once

#include "SymbolChannel.h"
#include "coded/CodedFrameEncoder.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace codedtest
{

// The three payloads with published vectors: the byte ramp, all zeros, four text lines.
inline CodedPayload RampPayload()
{
    CodedPayload payload;
    for (int i = 0; i < kCodedPayloadBytes; ++i)
        payload[i] = static_cast<unsigned char>(i);
    return payload;
}

inline CodedPayload ZeroPayload()
{
    return CodedPayload{};
}

inline CodedPayload TextPayload()
{
    const char* lines[] = {
        "This is the coded frame test vector, line one.",
        "Four lines of 64 characters each make the 256 payload bytes.",
        "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
        "The quick brown fox jumps over the lazy dog. END",
    };
    CodedPayload payload;
    payload.fill(' ');
    for (int n = 0; n < 4; ++n)
        for (size_t i = 0; lines[n][i] != '\0'; ++i)
            payload[64 * n + i] = static_cast<unsigned char>(lines[n][i]);
    return payload;
}

inline CodedPayload RandomPayload(uint32_t nSeed)
{
    std::mt19937 engine(nSeed);
    CodedPayload payload;
    for (unsigned char& nByte : payload)
        nByte = static_cast<unsigned char>(engine());
    return payload;
}

// Adds a non-zero error to nCount distinct bytes, chosen at random, of a 160-byte codeword.
inline void AddByteErrors(unsigned char* pWord, int nCount, std::mt19937& engine)
{
    std::array<int, kRsLength> positions;
    for (int n = 0; n < kRsLength; ++n)
        positions[n] = n;
    std::shuffle(positions.begin(), positions.end(), engine);
    for (int i = 0; i < nCount; ++i)
        pWord[positions[i]] ^= static_cast<unsigned char>(1 + engine() % 255);
}

inline std::string Hex(const unsigned char* pBytes, size_t nBytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < nBytes; ++i)
    {
        text += kDigits[pBytes[i] >> 4];
        text += kDigits[pBytes[i] & 15];
    }
    return text;
}

inline std::string Bits(const unsigned char* pSymbols, size_t nCount)
{
    std::string text;
    for (size_t i = 0; i < nCount; ++i)
        text += pSymbols[i] ? '1' : '0';
    return text;
}

// +1 for a 1, -1 for a 0: clean soft values.
inline std::vector<double> CleanSoft(const CodedFrameSymbols& symbols)
{
    std::vector<double> soft(symbols.size());
    for (size_t t = 0; t < symbols.size(); ++t)
        soft[t] = symbols[t] ? 1.0 : -1.0;
    return soft;
}

// The soft values of the frame through differential detection at Es/N0, after one
// random bit to set the phase it starts from.
inline std::vector<double> NoisySoft(const CodedFrameSymbols& symbols, double dEsN0Db,
                                     uint32_t nSeed)
{
    CSymbolChannel channel(dEsN0Db, nSeed);
    channel.Send(static_cast<int>(nSeed & 1));
    std::vector<double> soft(symbols.size());
    channel.Send(symbols.data(), symbols.size(), soft.data());
    return soft;
}

} // namespace codedtest
