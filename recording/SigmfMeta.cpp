/*
 * Maps between a recording's base name and its pair of SigMF files, and reads or writes the
 * metadata. ReadSigmfMeta goes from the JSON text through the global object to the first capture,
 * then compares the data file's size with the datatype, stopping at the first check that fails.
 * SigmfMetaText builds the matching JSON from the same structure but leaves writing it to the
 * caller.
 */
#include "SigmfMeta.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{

const std::string kMetaSuffix = ".sigmf-meta";
const std::string kDataSuffix = ".sigmf-data";

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The length test must come first, since the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string SigmfBase(const std::string& path)
{
    // At most one suffix is removed, and a path with neither is taken as the base itself.
    for (const std::string* pSuffix : {&kMetaSuffix, &kDataSuffix})
        if (EndsWith(path, *pSuffix))
            return path.substr(0, path.size() - pSuffix->size());
    return path;
}

bool IsSigmfPath(const std::string& path)
{
    return EndsWith(path, kMetaSuffix) || EndsWith(path, kDataSuffix);
}

std::string SigmfMetaPath(const std::string& base)
{
    return base + kMetaSuffix;
}

std::string SigmfDataPath(const std::string& base)
{
    return base + kDataSuffix;
}

// Fields of *pMeta are filled as the checks pass, so after a false return it may be partly
// overwritten.
bool ReadSigmfMeta(const std::string& base, SSigmfMeta* pMeta, std::string* pError)
{
    const std::string metaPath = SigmfMetaPath(base);
    const std::string shown = "'" + metaPath + "'";
    std::ifstream file(metaPath);
    if (!file)
    {
        *pError = "cannot open " + shown + ": " + std::strerror(errno);
        return false;
    }
    // With exceptions switched off, malformed text gives a discarded value, which the next test
    // turns into a message.
    const nlohmann::json meta = nlohmann::json::parse(file, nullptr, false);
    if (meta.is_discarded() || !meta.is_object())
    {
        *pError = shown + " is not SigMF metadata: not a JSON object";
        return false;
    }
    const auto global = meta.find("global");
    if (global == meta.end() || !global->is_object())
    {
        *pError = shown + " has no \"global\" object";
        return false;
    }
    const auto datatype = global->find("core:datatype");
    if (datatype == global->end() || !datatype->is_string())
    {
        *pError = shown + " gives no core:datatype";
        return false;
    }
    if (!ParseSigmfDatatype(datatype->get<std::string>(), &pMeta->format))
    {
        *pError = shown + ": core:datatype '" + datatype->get<std::string>() +
                  "' is not one of cu8, ci16_le, cf32_le";
        return false;
    }
    const auto channels = global->find("core:num_channels");
    // A missing channel count is accepted as one channel; a count given as anything but an integer
    // is refused.
    if (channels != global->end() && (!channels->is_number_integer() || channels->get<int>() != 1))
    {
        *pError = shown + ": only recordings of one channel (core:num_channels 1) are read";
        return false;
    }
    const auto rate = global->find("core:sample_rate");
    if (rate == global->end() || !rate->is_number() || !(rate->get<double>() > 0.0))
    {
        *pError = shown + " gives no positive core:sample_rate";
        return false;
    }
    pMeta->dSampleRate = rate->get<double>();
    // Cleared first so that a reused *pMeta does not keep the frequency of an earlier recording.
    pMeta->bHaveFrequency = false;
    const auto captures = meta.find("captures");
    // The order matters: element 0 may be looked at only once captures is known to be an array
    // that is not empty. A missing or odd captures entry is no error and just leaves the frequency
    // unknown.
    if (captures != meta.end() && captures->is_array() && !captures->empty() &&
        (*captures)[0].is_object())
    {
        const auto frequency = (*captures)[0].find("core:frequency");
        if (frequency != (*captures)[0].end() && frequency->is_number())
        {
            pMeta->bHaveFrequency = true;
            pMeta->dFrequencyHz = frequency->get<double>();
        }
    }

    const std::string dataPath = SigmfDataPath(base);
    struct stat info = {};
    if (::stat(dataPath.c_str(), &info) != 0)
    {
        *pError =
            "cannot open '" + dataPath + "', the data of " + shown + ": " + std::strerror(errno);
        return false;
    }
    const size_t nSampleBytes = IqSampleBytes(pMeta->format);
    // Only a regular file has a size worth checking. With 8-byte cf32_le samples, 1004 bytes leave
    // a remainder of 4 and are refused, while an empty file passes.
    if (S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) % nSampleBytes != 0)
    {
        *pError = "'" + dataPath + "' holds " + std::to_string(info.st_size) +
                  " bytes, not whole " + datatype->get<std::string>() + " samples of " +
                  std::to_string(nSampleBytes) + " bytes as " + shown + " says";
        return false;
    }
    return true;
}

std::string SigmfMetaText(const SSigmfMeta& meta, const std::string& description)
{
    nlohmann::json capture = {{"core:sample_start", 0}};
    if (meta.bHaveFrequency)
        capture["core:frequency"] = meta.dFrequencyHz;
    // The explicit array calls keep captures a list even with one entry, and annotations an empty
    // list rather than null.
    const nlohmann::json text = {{"global",
                                  {{"core:datatype", SigmfDatatype(meta.format)},
                                   {"core:sample_rate", meta.dSampleRate},
                                   {"core:version", "1.0.0"},
                                   {"core:num_channels", 1},
                                   {"core:description", description}}},
                                 {"captures", nlohmann::json::array({capture})},
                                 {"annotations", nlohmann::json::array()}};
    // The description must be valid UTF-8, because dump throws on anything else.
    return text.dump(2) + "\n";
}
