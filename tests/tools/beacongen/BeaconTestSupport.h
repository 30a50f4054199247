// Helpers for the beacon generator's tests: an independent CRC, a reference demodulator,
// a WAV reader and temporary paths.
#pragma once

#include "BeaconSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace beacontest
{

// CRC-16/CCITT-FALSE one bit at a time, written apart from the engine's table version.
inline uint16_t BitwiseCrc16(const unsigned char* pBytes, size_t nBytes)
{
    uint16_t nCrc = 0xFFFF;
    for (size_t i = 0; i < nBytes; ++i)
    {
        nCrc ^= static_cast<uint16_t>(pBytes[i] << 8);
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = (nCrc & 0x8000) ? static_cast<uint16_t>((nCrc << 1) ^ 0x1021)
                                   : static_cast<uint16_t>(nCrc << 1);
    }
    return nCrc;
}

// Bytes from bits, the first bit of each group of eight being the most significant.
inline std::vector<unsigned char> PackBits(const std::vector<unsigned char>& bits)
{
    std::vector<unsigned char> bytes(bits.size() / 8, 0);
    for (size_t i = 0; i < bytes.size() * 8; ++i)
        bytes[i / 8] = static_cast<unsigned char>(bytes[i / 8] | (bits[i] << (7 - i % 8)));
    return bytes;
}

// Complex correlation of each half-bit with the carrier cos(2 pi f n / fs), normalised by
// the number of samples: a clean half of amplitude A and phase p gives about A/2 e^{jp}.
// Half h covers the samples from ceil(first + h * perHalf) up to, not including,
// ceil(first + (h + 1) * perHalf).
inline std::vector<std::complex<double>> CorrelateHalves(const std::vector<int16_t>& samples,
                                                         double dCarrierHz, double dSampleRate,
                                                         double dFirst, double dPerHalf,
                                                         size_t nHalves)
{
    std::vector<std::complex<double>> result;
    result.reserve(nHalves);
    const double dOmega = 2.0 * std::numbers::pi * dCarrierHz / dSampleRate;
    for (size_t h = 0; h < nHalves; ++h)
    {
        const auto nBegin = static_cast<size_t>(std::ceil(dFirst + h * dPerHalf));
        const auto nEnd =
            std::min(samples.size(), static_cast<size_t>(std::ceil(dFirst + (h + 1) * dPerHalf)));
        std::complex<double> sum = 0.0;
        for (size_t n = nBegin; n < nEnd; ++n)
            sum += static_cast<double>(samples[n]) * std::polar(1.0, -dOmega * n);
        result.push_back(nEnd > nBegin ? sum / static_cast<double>(nEnd - nBegin) : sum);
    }
    return result;
}

// Bit k is 1 when the first half of bit k is opposite to the first half of bit k-1; the
// first bit is compared with the carrier's zero phase.
inline std::vector<unsigned char> DecodeHalves(const std::vector<std::complex<double>>& halves)
{
    std::vector<unsigned char> bits;
    std::complex<double> previous = 1.0;
    for (size_t h = 0; h + 1 < halves.size(); h += 2)
    {
        bits.push_back((halves[h] * std::conj(previous)).real() < 0.0 ? 1 : 0);
        previous = halves[h];
    }
    return bits;
}

// The sign (+1 or -1) of every half-bit of a transmission of these bits.
inline std::vector<int> HalfSigns(const std::vector<unsigned char>& bits)
{
    std::vector<int> signs;
    int nPhase = 1;
    for (unsigned char nBit : bits)
    {
        if (nBit)
            nPhase = -nPhase;
        signs.push_back(nPhase);
        signs.push_back(-nPhase);
    }
    return signs;
}

struct SWavFile
{
    uint16_t nFormat = 0;
    uint16_t nChannels = 0;
    uint32_t nSampleRate = 0;
    uint32_t nByteRate = 0;
    uint16_t nBlockAlign = 0;
    uint16_t nBitsPerSample = 0;
    uint32_t nRiffSize = 0;
    uint32_t nDataSize = 0;
    size_t nFileSize = 0;
    std::vector<int16_t> samples;
};

inline uint32_t ReadLe(const std::vector<unsigned char>& bytes, size_t nAt, int nBytes)
{
    uint32_t nValue = 0;
    for (int i = 0; i < nBytes; ++i)
        nValue |= static_cast<uint32_t>(bytes[nAt + i]) << (8 * i);
    return nValue;
}

// Reads a RIFF/WAVE file chunk by chunk. An empty string means success.
inline std::string ReadWav(const std::string& path, SWavFile* pWav)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "cannot open " + path;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    pWav->nFileSize = bytes.size();
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return "no RIFF/WAVE header";
    pWav->nRiffSize = ReadLe(bytes, 4, 4);
    bool bFormat = false;
    size_t nAt = 12;
    while (nAt + 8 <= bytes.size())
    {
        const std::string id(bytes.begin() + nAt, bytes.begin() + nAt + 4);
        const uint32_t nSize = ReadLe(bytes, nAt + 4, 4);
        const size_t nBody = nAt + 8;
        if (nBody + nSize > bytes.size())
            return "chunk '" + id + "' runs past the end of the file";
        if (id == "fmt ")
        {
            if (nSize < 16)
                return "short fmt chunk";
            pWav->nFormat = static_cast<uint16_t>(ReadLe(bytes, nBody, 2));
            pWav->nChannels = static_cast<uint16_t>(ReadLe(bytes, nBody + 2, 2));
            pWav->nSampleRate = ReadLe(bytes, nBody + 4, 4);
            pWav->nByteRate = ReadLe(bytes, nBody + 8, 4);
            pWav->nBlockAlign = static_cast<uint16_t>(ReadLe(bytes, nBody + 12, 2));
            pWav->nBitsPerSample = static_cast<uint16_t>(ReadLe(bytes, nBody + 14, 2));
            bFormat = true;
        }
        else if (id == "data")
        {
            if (!bFormat)
                return "data chunk before fmt chunk";
            pWav->nDataSize = nSize;
            pWav->samples.resize(nSize / 2);
            for (size_t i = 0; i < pWav->samples.size(); ++i)
                pWav->samples[i] = static_cast<int16_t>(ReadLe(bytes, nBody + 2 * i, 2));
            return "";
        }
        nAt = nBody + nSize + (nSize & 1);
    }
    return "no data chunk";
}

// A path in the test's temporary directory that no other test process uses.
inline std::string TempPath(const std::string& name)
{
    static int nCounter = 0;
    return ::testing::TempDir() + "beacongen_" + std::to_string(::getpid()) + "_" +
           std::to_string(++nCounter) + "_" + name;
}

inline void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace beacontest
