// The raw sample formats of complex baseband (I/Q) as SDR programs write them, I first in
// each pair: cu8 (unsigned 8-bit, 127.5 the zero, as rtl_sdr gives it), cs16 (signed 16-bit
// little-endian) and cf32 (32-bit float little-endian). Values are on a full scale of 1.
#pragma once

#include <complex>
#include <cstddef>
#include <string>

enum class EIqFormat
{
    Cu8,
    Cs16,
    Cf32
};

// Bytes of one complex sample (I and Q).
size_t IqSampleBytes(EIqFormat format);

// "cu8", "cs16", "cf32" into *pFormat; false for any other word.
bool ParseIqFormat(const std::string& name, EIqFormat* pFormat);
const char* IqFormatName(EIqFormat format);

// SigMF's names of the same formats: "cu8", "ci16_le", "cf32_le".
bool ParseSigmfDatatype(const std::string& name, EIqFormat* pFormat);
const char* SigmfDatatype(EIqFormat format);

// nSamples complex samples from pBytes (IqSampleBytes each) into pOut.
void DecodeIq(EIqFormat format, const unsigned char* pBytes, size_t nSamples,
              std::complex<double>* pOut);
// And back: rounded, held within full scale.
void EncodeIq(EIqFormat format, const std::complex<double>* pIn, size_t nSamples,
              unsigned char* pBytes);
