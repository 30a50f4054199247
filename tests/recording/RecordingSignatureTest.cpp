// What the first bytes of a stream are taken for: a container, MPEG audio, raw samples,
// or not yet known.
#include "RecordingSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// An MPEG-2.5 layer III frame header (32 kbit/s at 8000 samples/s: 288 bytes a frame),
// as libsndfile writes an 8 kHz MP3, then frame data, then the next header.
std::string TwoFrames()
{
    const std::string header("\xff\xe3\x48\xc4", 4);
    return header + std::string(284, '\x11') + header;
}

TEST(RecordingSignature, FirstBytesAreTakenForWhatTheyAre)
{
    struct SCase
    {
        const char* pName;
        std::string bytes;
        bool bComplete;
        ESignature expected;
    };
    const SCase cases[] = {
        {"WAV", "RIFF\x24\0\0\0WAVE", false, ESignature::Container},
        {"FLAC", "fLaC", false, ESignature::Container},
        {"Ogg", "OggS", false, ESignature::Container},
        {"CAF", "caff", false, ESignature::Container},
        {"Wave64", std::string("riff\x2e\x91\xcf\x11", 8), false, ESignature::Container},
        {"NIST", "NIST_1A\n", false, ESignature::Container},
        {"VOC", "Creative Voice File\x1a", false, ESignature::Container},
        {"VOC, not all there yet", "Creative", false, ESignature::Undecided},
        {"VOC, cut short", "Creative", true, ESignature::None},
        {"IRCAM", std::string("\x64\xa3\x03\x00", 4), false, ESignature::Container},
        {"ID3v2 tag", std::string("ID3\x04\x00\x00\x00\x00\x01\x10", 10), false, ESignature::Mpeg},
        {"ID3 too short to tell", "ID3", false, ESignature::Undecided},
        {"two MPEG frames", TwoFrames(), false, ESignature::Mpeg},
        {"one MPEG frame header, the next not in yet", TwoFrames().substr(0, 100), false,
         ESignature::Undecided},
        // A header-like pair of samples in raw audio is no MP3 without the next header.
        {"one MPEG frame header, then no other", TwoFrames().substr(0, 288) + "abcd", false,
         ESignature::None},
        {"frame sync with a reserved version", std::string("\xff\xeb\x48\xc4", 4), false,
         ESignature::None},
        {"raw silence", std::string(64, '\0'), false, ESignature::None},
        {"raw samples", "\x10\x02\xf0\xfd\x33\x01", false, ESignature::None},
        {"nothing yet", "", false, ESignature::Undecided},
        {"nothing at all", "", true, ESignature::None},
        {"the first bytes of RIFF", "RI", false, ESignature::Undecided},
    };
    for (const SCase& c : cases)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(IdentifySignature(p, c.bytes.size(), c.bComplete), c.expected) << c.pName;
    }
}

} // namespace
