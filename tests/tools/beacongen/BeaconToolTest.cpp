/*
 * Runs the beacon tool inside the test process and judges it by its exit code, its messages and
 * the recording it leaves. Recordings are read back as WAV files, and the clean ones are
 * demodulated and compared with the bits that the generator lays out for the same blocks and
 * options. Further tests cover failing devices, repeatable noise and output to descriptor 1. The
 * last one compares the predicted sample count with the length of a real synthesis.
 */
#include "BeaconTool.h"
#include "BeaconTestSupport.h"
#include "DemoBlocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace beacontest;

namespace
{

// Holds what one run leaves apart from the recording: the exit code and the text of both message
// streams.
struct SRun
{
    int nExit;
    std::string out;
    std::string err;
};

// String streams stand in for the two message streams. A recording sent to "-" does not pass
// through them; it goes to the process's real standard output.
SRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int nExit = RunBeaconTool(args, out, err);
    return {nExit, out.str(), err.str()};
}

size_t CountLines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Decodes a clean 1600 Hz recording at 8000 Hz back into its bits.
std::vector<unsigned char> DecodeRecording(const std::vector<int16_t>& samples)
{
    // At 8000 Hz a bit spans 20 samples, so each half has 10, exactly two cycles of the 1600 Hz
    // carrier. The carrier thus has the same phase at the start of each half, and signs can be
    // compared directly. This needs a recording that starts on a whole bit, without a timing
    // offset.
    return DecodeHalves(CorrelateHalves(samples, 1600.0, 8000.0, 0.0, 10.0, samples.size() / 10));
}

} // namespace

TEST(RunBeaconTool, ExitCodesAndMessages)
{
    const std::string missingBlocks = TempPath("missing.raw");
    const std::string unwritten = TempPath("unwritten.wav");
    const std::string tooMany = TempPath("too_many.raw");
    // One record of 512 bytes more than the 1000 blocks the tool accepts.
    WriteFileBytes(tooMany, std::vector<unsigned char>(1001 * 512, 'X'));
    struct SCase
    {
        std::vector<std::string> args;
        int nExit;
        const char* pOut; // expected in standard output
        const char* pErr; // expected in standard error
    };
    // The sizes follow from 240 samples per bit at 96000 Hz and two bytes per sample. The first
    // oversized case has 40 + 1000 * (518 + 100000) bytes to send, which makes 359.5 GB in units
    // of 2^30. The second makes about 2.9 billion samples: that count fits 32 bits, but the 5.8
    // billion bytes do not, so the limit has to be applied to bytes. For the drift, three blocks
    // last 34.28 s, and 1600 + 100 * 34.28 = 5028 Hz.
    const SCase cases[] = {
        {{"--help"}, kBeaconExitOk, "Usage: quadrel-beacon", ""},
        {{"--version"}, kBeaconExitOk, "quadrel-beacon ", ""},
        {{"--bogus", unwritten}, kBeaconExitUsage, "", "unknown option '--bogus'"},
        {{}, kBeaconExitUsage, "", "no output file"},
        {{"--start-half", "3", unwritten}, kBeaconExitUsage, "", "must be 0 or 1"},
        {{"--blocks-file", missingBlocks, unwritten}, kBeaconExitFailure, "", "No such file"},
        {{TempPath("no_dir") + "/x.wav"}, kBeaconExitFailure, "", "cannot create"},
        {{"--blocks", "1000", "--idle-between", "100000", "--rate", "96000", unwritten},
         kBeaconExitUsage,
         "",
         "would be 359.5 GB; a WAV file holds at most 4 GB"},
        {{"--blocks", "1000", "--idle-between", "1000", "--rate", "96000", unwritten},
         kBeaconExitUsage,
         "",
         "a WAV file holds at most 4 GB"},
        {{"--blocks", "3", "--drift", "100", unwritten},
         kBeaconExitUsage,
         "",
         "--drift carries the carrier to 5028.0 Hz by the end of the transmission (34.3 s), out "
         "of the audio band 0 to 4000 Hz"},
        {{"--blocks", "2", "--drift", "-100", unwritten}, kBeaconExitUsage, "", "to -712.0 Hz"},
        {{"--blocks-file", tooMany, unwritten}, kBeaconExitFailure, "", "more than 1000 blocks"},
    };

    for (const SCase& test : cases)
    {
        // Calling front() on an empty vector is undefined, and one case passes no arguments at
        // all.
        SCOPED_TRACE(test.args.empty() ? std::string("(none)") : test.args.front());
        const SRun run = RunTool(test.args);
        EXPECT_EQ(run.nExit, test.nExit);
        EXPECT_NE(run.out.find(test.pOut), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(test.pErr), std::string::npos) << run.err;
        if (test.nExit == kBeaconExitUsage)
        {
            // The reason on one line, then the pointer to the help.
            EXPECT_EQ(CountLines(run.err), 2u) << run.err;
            EXPECT_NE(run.err.find("Try 'quadrel-beacon --help'."), std::string::npos);
        }
        if (test.nExit != kBeaconExitOk)
        {
            // A fragment search cannot show that nothing else was printed, so a failed run is also
            // required to keep standard output bare.
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
        // Checked after each case: a refused or failed run must not leave a file under the
        // requested name, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(unwritten));
    }
}

TEST(RunBeaconTool, FullDeviceFailsWithTheReason)
{
    // On Linux this device opens normally and then fails each write for lack of space, which
    // reaches the write error path without filling a disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const SRun run = RunTool({"--blocks", "1", "/dev/full"});
    EXPECT_EQ(run.nExit, kBeaconExitFailure);
    EXPECT_NE(run.err.find("/dev/full"), std::string::npos) << run.err;
    // Cleaning up after the failed write must not delete or replace the device node.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(RunBeaconTool, SendsEachDemoBlockOnceByDefault)
{
    const std::string path = TempPath("demo.wav");
    const SRun run = RunTool({path});
    ASSERT_EQ(run.nExit, kBeaconExitOk) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("7 blocks"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;

    SWavFile wav;
    ASSERT_EQ(ReadWav(path, &wav), "");
    EXPECT_EQ(wav.nSampleRate, 8000u);
    // 40 idle bytes, then per block the sync word, 514 bytes and 40 idle bytes; 20 samples
    // per bit.
    EXPECT_EQ(wav.samples.size(), (40u + 7u * (4u + 514u + 40u)) * 8u * 20u);
    // The demodulated bits must match in value and in number. With the defaults that is 3946
    // bytes, or 31568 bits.
    EXPECT_EQ(DecodeRecording(wav.samples), BeaconBits(DemoBlocks(), SBeaconOptions{}));
    std::filesystem::remove(path);
}

TEST(RunBeaconTool, RepeatsTheRecordsOfABlocksFile)
{
    std::vector<unsigned char> bytes(2 * 512);
    // The records have different contents, so their order can be checked. The first cycles through
    // 'Q' to 'U'; the second includes values above 127, which would expose a sign error.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i < 512 ? 'Q' + i % 5 : 255 - i % 251);
    const std::string blocksPath = TempPath("two.raw");
    WriteFileBytes(blocksPath, bytes);
    const std::string path = TempPath("repeat.wav");

    // Three blocks from two records make the tool start again at the beginning: first, second,
    // first.
    const SRun run = RunTool({"--blocks-file", blocksPath, "--blocks", "3", "--idle-before", "2",
                              "--idle-between=1", path});
    ASSERT_EQ(run.nExit, kBeaconExitOk) << run.err;
    EXPECT_NE(run.err.find("3 blocks"), std::string::npos) << run.err;

    BlockData first;
    BlockData second;
    std::copy_n(bytes.begin(), 512, first.begin());
    std::copy_n(bytes.begin() + 512, 512, second.begin());
    SBeaconOptions options;
    options.nIdleBefore = 2;
    options.nIdleBetween = 1;

    SWavFile wav;
    ASSERT_EQ(ReadWav(path, &wav), "");
    EXPECT_EQ(DecodeRecording(wav.samples), BeaconBits({first, second, first}, options));
    std::filesystem::remove(path);
    std::filesystem::remove(blocksPath);
}

TEST(RunBeaconTool, SignalOptionsReachTheFile)
{
    const std::string a = TempPath("a.wav");
    const std::string b = TempPath("b.wav");
    const std::string c = TempPath("c.wav");
    const std::vector<std::string> common = {"--blocks",        "1",     "--ebn0",       "12",
                                             "--rate",          "16000", "--start-half", "1",
                                             "--timing-offset", "33"};
    // Takes the list by value, so the path is added to a copy and the shared list still ends with
    // the seed.
    auto withPath = [&](std::vector<std::string> args, const std::string& path)
    {
        args.push_back(path);
        return args;
    };
    std::vector<std::string> seeded = common;
    seeded.insert(seeded.end(), {"--seed", "5"});
    ASSERT_EQ(RunTool(withPath(seeded, a)).nExit, kBeaconExitOk);
    ASSERT_EQ(RunTool(withPath(seeded, b)).nExit, kBeaconExitOk);
    // The last element is the seed's value, so only the noise differs between the second and the
    // third run.
    seeded.back() = "6";
    ASSERT_EQ(RunTool(withPath(seeded, c)).nExit, kBeaconExitOk);

    SWavFile wavA, wavB, wavC;
    ASSERT_EQ(ReadWav(a, &wavA), "");
    ASSERT_EQ(ReadWav(b, &wavB), "");
    ASSERT_EQ(ReadWav(c, &wavC), "");
    EXPECT_EQ(wavA.nSampleRate, 16000u);
    // 40 + 4 + 514 + 40 bytes at 40 samples per bit, less one half-bit, plus the offset.
    EXPECT_EQ(wavA.samples.size(), (40u + 4u + 514u + 40u) * 8u * 40u - 20u + 33u);
    // Equal seeds must give identical samples and another seed different ones; otherwise a noisy
    // recording could not be reproduced.
    EXPECT_EQ(wavA.samples, wavB.samples);
    EXPECT_NE(wavA.samples, wavC.samples);
    // Noise fills the leading offset too.
    EXPECT_TRUE(std::any_of(wavA.samples.begin(), wavA.samples.begin() + 33,
                            [](int16_t n) { return n != 0; }));
    for (const std::string& path : {a, b, c})
        std::filesystem::remove(path);
}

TEST(RunBeaconTool, DashWritesTheRecordingAloneToStandardOutput)
{
    const std::string file = TempPath("file.wav"), piped = TempPath("stdout.wav");
    ASSERT_EQ(RunTool({"--blocks", "2", file}).nExit, kBeaconExitOk);

    // Standard output of this process goes to a file meanwhile.
    std::fflush(stdout);
    // The duplicate keeps the original standard output reachable for restoring it. Opening the
    // target is asserted before the descriptor is replaced, so a failure there leaves standard
    // output in place.
    const int nSaved = ::dup(STDOUT_FILENO);
    const int nFd = ::open(piped.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(nFd, 0);
    ::dup2(nFd, STDOUT_FILENO);
    ::close(nFd);
    // No assertion may stand between the redirection and the restoring: its message would land in
    // the recording, and a fatal one would leave the later tests without their output.
    const SRun run = RunTool({"--blocks", "2", "-"});
    ::dup2(nSaved, STDOUT_FILENO);
    ::close(nSaved);

    EXPECT_EQ(run.nExit, kBeaconExitOk) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("2 blocks"), std::string::npos);
    EXPECT_NE(run.err.find("standard output"), std::string::npos);
    std::ifstream a(file, std::ios::binary), b(piped, std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(a)), {});
    const std::string bytesB((std::istreambuf_iterator<char>(b)), {});
    // The plain WAV header takes 12 + 24 + 8 = 44 bytes, so a larger file holds samples. Without
    // this check two empty files would pass as equal.
    EXPECT_GT(bytesA.size(), 44u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both recordings as text.
    EXPECT_TRUE(bytesA == bytesB) << "the file and standard output differ";
    std::filesystem::remove(file);
    std::filesystem::remove(piped);
}

TEST(BeaconSampleCount, MatchesTheSynthesis)
{
    // The first case keeps the defaults. The others bring in fractions of a sample: 11025 Hz gives
    // 27.5625 samples per bit, and a clock error stretches or shrinks each bit slightly.
    std::vector<SBeaconOptions> cases(4);
    cases[1].dSampleRate = 11025.0;
    cases[1].nStartHalf = 1;
    cases[2].dClockErrorPpm = -700.0;
    cases[2].nTimingOffset = 17;
    cases[3].dClockErrorPpm = 313.0;
    cases[3].nIdleBefore = 3;
    cases[3].nIdleBetween = 0;
    for (const SBeaconOptions& options : cases)
    {
        const uint64_t nCount = BeaconSampleCount(2, options);
        const size_t nMade = SynthesizeBeacon(RandomBlocks(2, 3), options).size();
        // Both numbers are unsigned, so the smaller is subtracted from the larger; the other way
        // round would wrap to a huge value. One sample of difference is allowed for rounding at
        // the end.
        EXPECT_LE(nCount > nMade ? nCount - nMade : nMade - nCount, 1u) << options.dSampleRate;
    }
}
