/*
 * Converts between raw I/Q bytes and complex doubles, and between formats and their names. One
 * table serves the name lookups in both directions, and IqSampleBytes sets the stride for decoding
 * and encoding alike, so a new format needs a row there, its size and a case in both loops.
 */
#include "IqSampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Half of 255: bytes 0 and 255 become exactly -1 and 1, and no byte is exactly 0.
constexpr double kU8Zero = 127.5;
constexpr double kS16Scale = 32768.0;

struct SFormatName
{
    EIqFormat format;
    const char* pName;
    const char* pSigmf;
};

constexpr SFormatName kNames[] = {
    {EIqFormat::Cu8, "cu8", "cu8"},
    {EIqFormat::Cs16, "cs16", "ci16_le"},
    {EIqFormat::Cf32, "cf32", "cf32_le"},
};

// Silence falls between two codes: 0.0 gives 127.5, which lround takes to 128.
uint8_t EncodeU8(double d)
{
    return static_cast<uint8_t>(std::lround(std::clamp(kU8Zero + kU8Zero * d, 0.0, 255.0)));
}

int16_t EncodeS16(double d)
{
    // Clamped before the cast, since 1.0 scales to 32768, one more than int16_t holds; it is
    // stored as 32767, while -1.0 fits as -32768.
    return static_cast<int16_t>(std::lround(std::clamp(d * kS16Scale, -32768.0, 32767.0)));
}

} // namespace

size_t IqSampleBytes(EIqFormat format)
{
    switch (format)
    {
    case EIqFormat::Cu8:
        return 2;
    case EIqFormat::Cs16:
        return 4;
    case EIqFormat::Cf32:
        break;
    }
    return 8;
}

bool ParseIqFormat(const std::string& name, EIqFormat* pFormat)
{
    // Names must match exactly, case included; *pFormat stays as it was when none does.
    for (const SFormatName& entry : kNames)
        if (name == entry.pName)
        {
            *pFormat = entry.format;
            return true;
        }
    return false;
}

const char* IqFormatName(EIqFormat format)
{
    for (const SFormatName& entry : kNames)
        if (entry.format == format)
            return entry.pName;
    return "";
}

bool ParseSigmfDatatype(const std::string& name, EIqFormat* pFormat)
{
    // Looks in the SigMF column only, so "ci16_le" is found and "cs16" is not.
    for (const SFormatName& entry : kNames)
        if (name == entry.pSigmf)
        {
            *pFormat = entry.format;
            return true;
        }
    return false;
}

const char* SigmfDatatype(EIqFormat format)
{
    for (const SFormatName& entry : kNames)
        if (entry.format == format)
            return entry.pSigmf;
    return "";
}

void DecodeIq(EIqFormat format, const unsigned char* pBytes, size_t nSamples,
              std::complex<double>* pOut)
{
    for (size_t n = 0; n < nSamples; ++n)
    {
        const unsigned char* p = pBytes + n * IqSampleBytes(format);
        switch (format)
        {
        case EIqFormat::Cu8:
            pOut[n] = {(p[0] - kU8Zero) / kU8Zero, (p[1] - kU8Zero) / kU8Zero};
            break;
        case EIqFormat::Cs16:
        {
            // Put together byte by byte, the value does not depend on the machine's byte order.
            // The cast brings back the sign: bytes 00 80 make 0x8000, which is -32768 and decodes
            // to -1.
            const auto i = static_cast<int16_t>(p[0] | (p[1] << 8));
            const auto q = static_cast<int16_t>(p[2] | (p[3] << 8));
            pOut[n] = {i / kS16Scale, q / kS16Scale};
            break;
        }
        case EIqFormat::Cf32:
        {
            float values[2];
            // memcpy because p need not be aligned for a float. The bytes are taken in the
            // machine's own order.
            std::memcpy(values, p, sizeof values);
            pOut[n] = {values[0], values[1]};
            break;
        }
        }
    }
}

void EncodeIq(EIqFormat format, const std::complex<double>* pIn, size_t nSamples,
              unsigned char* pBytes)
{
    for (size_t n = 0; n < nSamples; ++n)
    {
        unsigned char* p = pBytes + n * IqSampleBytes(format);
        switch (format)
        {
        case EIqFormat::Cu8:
            p[0] = EncodeU8(pIn[n].real());
            p[1] = EncodeU8(pIn[n].imag());
            break;
        case EIqFormat::Cs16:
        {
            // Made unsigned so that the shift below moves plain bits: -2 is 0xFFFE and is written
            // as FE FF.
            const auto i = static_cast<uint16_t>(EncodeS16(pIn[n].real()));
            const auto q = static_cast<uint16_t>(EncodeS16(pIn[n].imag()));
            p[0] = static_cast<unsigned char>(i & 0xFF);
            p[1] = static_cast<unsigned char>(i >> 8);
            p[2] = static_cast<unsigned char>(q & 0xFF);
            p[3] = static_cast<unsigned char>(q >> 8);
            break;
        }
        case EIqFormat::Cf32:
        {
            const float values[2] = {static_cast<float>(pIn[n].real()),
                                     static_cast<float>(pIn[n].imag())};
            std::memcpy(p, values, sizeof values);
            break;
        }
        }
    }
}
