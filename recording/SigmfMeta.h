// SigMF recordings of complex baseband: x.sigmf-meta (JSON) beside x.sigmf-data (the raw
// samples). The metadata that matter here: the samples' datatype, the sample rate and the
// first capture's centre frequency.
#pragma once

#include "IqSampleFormat.h"

#include <string>

struct SSigmfMeta
{
    EIqFormat format = EIqFormat::Cf32;
    double dSampleRate = 0.0;
    bool bHaveFrequency = false; // the first capture gives core:frequency
    double dFrequencyHz = 0.0;
};

// "x.sigmf-meta", "x.sigmf-data" and "x" all name the recording "x".
std::string SigmfBase(const std::string& path);
bool IsSigmfPath(const std::string& path); // ends in .sigmf-meta or .sigmf-data
std::string SigmfMetaPath(const std::string& base);
std::string SigmfDataPath(const std::string& base);

// Reads and checks base's metadata against its data file: a datatype of one channel that
// is cu8, ci16_le or cf32_le, a sample rate, a data file that exists and holds whole
// samples. False with the reason in words (naming the file).
bool ReadSigmfMeta(const std::string& base, SSigmfMeta* pMeta, std::string* pError);

// The metadata's text for a recording of meta (core:frequency only when known).
std::string SigmfMetaText(const SSigmfMeta& meta, const std::string& description);
