#include "RecordingSignature.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

using namespace std::string_view_literals;

// Containers libsndfile recognises by their first bytes and reads from a pipe.
constexpr std::string_view kMagics[] = {
    "RIFF"sv,
    "RIFX"sv,
    "RF64"sv,
    "riff\x2e\x91\xcf\x11"sv, // Sony Wave64
    "fLaC"sv,
    "OggS"sv,
    "FORM"sv, // AIFF, 8SVX
    ".snd"sv, // AU
    "caff"sv,
    "NIST_1A\n"sv,
    "Creative Voice File\x1a"sv,
    "MATLAB 5.0 MAT-file"sv,
    "PVF1\n"sv,
    "2BIT"sv, // AVR
    " paf"sv,
    "fap "sv,
    "ALawSoundFile**"sv,  // WVE
    "\x64\xa3\x01\x00"sv, // IRCAM, both byte orders
    "\x64\xa3\x02\x00"sv,
    "\x64\xa3\x03\x00"sv,
    "\x64\xa3\x04\x00"sv,
    "\x00\x01\xa3\x64"sv,
    "\x00\x02\xa3\x64"sv,
    "\x00\x03\xa3\x64"sv,
    "\x00\x04\xa3\x64"sv,
};

struct SFrameHeader
{
    int nVersion; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int nLayer;   // 1 to 3
    int nRateIndex;
    size_t nLength; // bytes, header included
};

// An MPEG audio frame header at p (four bytes), or false when these bytes are none.
bool ReadFrameHeader(const unsigned char* p, SFrameHeader* pHeader)
{
    static const int kBitrates[2][3][15] = {
        // MPEG-1: layers I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG-2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int nVersion = (p[1] >> 3) & 3;
    const int nLayer = 4 - ((p[1] >> 1) & 3);
    const int nBitrateIndex = p[2] >> 4;
    const int nRateIndex = (p[2] >> 2) & 3;
    if (nVersion == 1 || nLayer == 4 || nBitrateIndex == 0 || nBitrateIndex == 15 ||
        nRateIndex == 3)
        return false;
    const long nBitrate = 1000L * kBitrates[nVersion == 3 ? 0 : 1][nLayer - 1][nBitrateIndex];
    const long nRate = kRates[nVersion][nRateIndex];
    const long nPadding = (p[2] >> 1) & 1;
    long nLength = 0;
    if (nLayer == 1)
        nLength = (12 * nBitrate / nRate + nPadding) * 4;
    else if (nLayer == 3 && nVersion != 3)
        nLength = 72 * nBitrate / nRate + nPadding;
    else
        nLength = 144 * nBitrate / nRate + nPadding;
    *pHeader = {nVersion, nLayer, nRateIndex, static_cast<size_t>(nLength)};
    return nLength >= 4;
}

ESignature IdentifyMpeg(const unsigned char* p, size_t nBytes, bool bComplete)
{
    // ID3v2: "ID3", a major version, a revision, flags and a size of four 7-bit bytes.
    if (nBytes >= 10 && std::memcmp(p, "ID3", 3) == 0 && p[3] >= 2 && p[3] <= 4 && p[4] != 0xFF &&
        (p[6] | p[7] | p[8] | p[9]) < 0x80)
        return ESignature::Mpeg;
    if (nBytes < 10 && std::memcmp(p, "ID3", std::min<size_t>(nBytes, 3)) == 0 && !bComplete)
        return ESignature::Undecided;
    if (nBytes < 4)
        return bComplete || (nBytes >= 1 && p[0] != 0xFF) ? ESignature::None
                                                          : ESignature::Undecided;
    SFrameHeader first, second;
    if (!ReadFrameHeader(p, &first))
        return ESignature::None;
    // One header may be chance in raw samples; the next one a frame further on is not.
    if (nBytes < first.nLength + 4)
        return bComplete ? ESignature::None : ESignature::Undecided;
    return ReadFrameHeader(p + first.nLength, &second) && second.nVersion == first.nVersion &&
                   second.nLayer == first.nLayer && second.nRateIndex == first.nRateIndex
               ? ESignature::Mpeg
               : ESignature::None;
}

} // namespace

ESignature IdentifySignature(const unsigned char* pBytes, size_t nBytes, bool bComplete)
{
    bool bMaybe = false;
    for (const std::string_view magic : kMagics)
    {
        const size_t nCompared = std::min(nBytes, magic.size());
        if (std::memcmp(pBytes, magic.data(), nCompared) != 0)
            continue;
        if (nCompared == magic.size())
            return ESignature::Container;
        bMaybe = true;
    }
    const ESignature mpeg = IdentifyMpeg(pBytes, nBytes, bComplete);
    if (mpeg == ESignature::Mpeg || (!bComplete && (bMaybe || mpeg == ESignature::Undecided)))
        return mpeg == ESignature::Mpeg ? mpeg : ESignature::Undecided;
    return ESignature::None;
}
