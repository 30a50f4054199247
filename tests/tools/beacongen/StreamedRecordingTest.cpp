// quadrel-beacon writes its recording as it makes it. The samples must be the ones the
// generator made when it built the whole recording in memory first: the digests below
// were taken from files that generator wrote, with the same options.
#include "BeaconSignal.h"
#include "BeaconTestSupport.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

using namespace beacontest;

namespace
{

// FNV-1a, 64 bits, over the whole file.
uint64_t Digest(const std::string& bytes)
{
    uint64_t nHash = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes)
    {
        nHash ^= c;
        nHash *= 0x100000001b3ull;
    }
    return nHash;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int Shell(const std::string& command)
{
    const int nStatus = std::system(command.c_str());
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

struct SRecordingCase
{
    const char* pszArgs;
    size_t nBytes;
    uint64_t nDigest;
};

// Every impairment the generator has, both transmissions, several rates.
const SRecordingCase kRecordings[] = {
    {"--blocks 2 --offset 7 --ebn0 16 --ssb", 369964, 0xe26d369cc421ccebull},
    {"--mode beacon --blocks 2 --drift 0.3 --clock-ppm 40 --phase-noise 3 --tx-filter 1200 "
     "--ebn0 12 --seed 5",
     590788, 0x143a97f147c18162ull},
    {"--mode coded --frames 1 --esn0 2 --rate 48000 --lead 1.5 --start-half 1 --clip 3000 "
     "--amplitude 9000",
     1545524, 0x56f7dfd0d00c1f16ull},
    {"--blocks 1 --rate 11025 --clock-ppm -250 --freq 2200 --idle-before 3 --idle-between 0",
     229748, 0xf32c182ebe7d952eull},
    {"--blocks 1 --timing-offset 37 --ebn0 30 --start-half 1", 191458, 0xe783bfa84803bb41ull},
};

TEST(StreamedRecording, FileAndStandardOutputHoldTheSamplesOfBefore)
{
    const std::string file = TempPath("streamed.wav"), piped = TempPath("streamed-stdout.wav");
    for (const SRecordingCase& c : kRecordings)
    {
        SCOPED_TRACE(c.pszArgs);
        const std::string beacon = std::string("'") + QUADREL_BEACON + "' " + c.pszArgs;
        ASSERT_EQ(Shell(beacon + " '" + file + "' 2>/dev/null"), 0);
        // Through a pipe, which cannot be rewound to finish the header.
        ASSERT_EQ(Shell(beacon + " - 2>/dev/null | cat >'" + piped + "'"), 0);
        const std::string bytes = FileBytes(file);
        EXPECT_EQ(bytes.size(), c.nBytes);
        EXPECT_EQ(Digest(bytes), c.nDigest);
        EXPECT_TRUE(FileBytes(piped) == bytes) << "standard output differs from the file";
    }
    std::filesystem::remove(file);
    std::filesystem::remove(piped);
}

// Pieces of any size give the samples of the whole, and the count said before is exact.
TEST(StreamedRecording, PiecesOfAnySizeMakeTheWholeAndItsCountIsExact)
{
    SBeaconOptions options;
    options.dSampleRate = 11025.0;
    options.dClockErrorPpm = 313.0;
    options.nStartHalf = 1;
    options.bNoise = true;
    options.dEbN0Db = 9.0;
    options.dPhaseNoiseDeg = 2.0;
    options.dTxFilterHz = 900.0;
    options.dLeadSeconds = 0.3;
    const std::vector<BlockData> blocks = RandomBlocks(2, 9);
    const std::vector<CodedPayload> frames = RandomPayloads(1, 4);
    const std::vector<int16_t> whole =
        SynthesizeBits(TransmissionBits(blocks, frames, options), options);
    for (const size_t nPiece : {size_t{1}, size_t{7}, size_t{4096}, whole.size() + 5})
    {
        SCOPED_TRACE(nPiece);
        CTransmissionBits bits(blocks, frames, options);
        CBeaconSynthesizer synthesizer(bits, TransmissionBitCount(2, 1, options), options);
        EXPECT_EQ(synthesizer.TotalSamples(), whole.size());
        std::vector<int16_t> made;
        std::vector<int16_t> piece(nPiece);
        for (size_t nGot; (nGot = synthesizer.Next(piece.data(), nPiece)) > 0;)
            made.insert(made.end(), piece.begin(), piece.begin() + static_cast<long>(nGot));
        EXPECT_TRUE(made == whole);
    }
}

} // namespace
