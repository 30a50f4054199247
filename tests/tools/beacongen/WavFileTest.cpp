/*
 * Checks that WriteWavFile writes a 44-byte header and 16-bit samples, replaces an old file whole,
 * and reports failure without leaving a partial file. TestSamples gives the same samples for the
 * same count, so a test can write them, read the file back through ReadWav and compare. The
 * failure tests look at the error text and at what is left on the disk.
 */
#include "BeaconSignal.h"
#include "BeaconTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace beacontest;

namespace
{

std::vector<int16_t> TestSamples(size_t nCount)
{
    std::vector<int16_t> samples(nCount);
    // Both ends of the range, and 0x1234, which read in the wrong byte order would be 0x3412.
    const int16_t extremes[] = {-32768, 32767, -1, 0, 1, 0x1234, -0x1234};
    // Beyond the extremes the values spread over the 16-bit range: i = 7 gives 55433 - 32768 =
    // 22665.
    for (size_t i = 0; i < nCount; ++i)
        samples[i] = i < std::size(extremes) ? extremes[i]
                                             : static_cast<int16_t>((i * 7919) % 65536 - 32768);
    return samples;
}

} // namespace

TEST(WriteWavFile, WritesMonoSixteenBitPcm)
{
    struct SCase
    {
        size_t nSamples;
        int nSampleRate;
    };
    // 70000 samples are more than one write chunk.
    const SCase cases[] = {{0, 8000}, {1, 8000}, {1001, 11025}, {70000, 8000}};

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.nSamples) + " samples at " +
                     std::to_string(test.nSampleRate) + " Hz");
        const std::string path = TempPath("pcm.wav");
        const std::vector<int16_t> samples = TestSamples(test.nSamples);
        std::string error = "untouched";
        ASSERT_TRUE(WriteWavFile(path, samples, test.nSampleRate, &error));

        SWavFile wav;
        ASSERT_EQ(ReadWav(path, &wav), "");
        EXPECT_EQ(wav.nFormat, 1);
        EXPECT_EQ(wav.nChannels, 1);
        EXPECT_EQ(wav.nSampleRate, static_cast<uint32_t>(test.nSampleRate));
        EXPECT_EQ(wav.nByteRate, static_cast<uint32_t>(2 * test.nSampleRate));
        EXPECT_EQ(wav.nBlockAlign, 2);
        EXPECT_EQ(wav.nBitsPerSample, 16);
        EXPECT_EQ(wav.nDataSize, 2 * test.nSamples);
        EXPECT_EQ(wav.nFileSize, 44 + 2 * test.nSamples);
        // The RIFF size leaves out the 8 bytes of its own tag and size field: 70000 samples make a
        // file of 140044 bytes and a RIFF size of 140036.
        EXPECT_EQ(wav.nRiffSize, wav.nFileSize - 8);
        EXPECT_EQ(wav.samples, samples);
        std::filesystem::remove(path);
    }
}

TEST(WriteWavFile, ReplacesTheContentOfAnExistingFile)
{
    const std::string path = TempPath("replace.wav");
    // The longer file comes first, so that bytes left over from its 10044 would show in the size
    // check below.
    ASSERT_TRUE(WriteWavFile(path, TestSamples(5000), 8000, nullptr));
    ASSERT_TRUE(WriteWavFile(path, TestSamples(10), 8000, nullptr));
    SWavFile wav;
    ASSERT_EQ(ReadWav(path, &wav), "");
    EXPECT_EQ(wav.nFileSize, 44u + 20u);
    EXPECT_EQ(wav.samples, TestSamples(10));
    std::filesystem::remove(path);
}

TEST(WriteWavFile, ReportsPathsThatCannotBeWritten)
{
    const std::string directory = TempPath("a_directory");
    std::filesystem::create_directory(directory);
    std::vector<std::string> paths = {TempPath("missing_dir") + "/out.wav", directory};
    const bool bHaveDevFull = std::filesystem::exists("/dev/full");
    if (bHaveDevFull)
        paths.push_back("/dev/full"); // accepts the open, fails every write

    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(WriteWavFile(path, TestSamples(100), 8000, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // A failed write removes only a regular file it created.
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    if (bHaveDevFull)
    {
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    std::filesystem::remove(directory);
}

TEST(WriteWavFile, RejectsANonPositiveSampleRate)
{
    const std::string path = TempPath("rate.wav");
    std::string error;
    EXPECT_FALSE(WriteWavFile(path, TestSamples(10), 0, &error));
    EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteWavFile, ShortWriteFailsAndRemovesThePartialFile)
{
    // A file-size limit makes the kernel refuse the write past 4096 bytes, like a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered; the hard one stays, so an ordinary process may raise it
    // again.
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const std::string path = TempPath("short.wav");
    std::string error;
    // 10000 samples need 20044 bytes, well past the limit.
    const bool bWritten = WriteWavFile(path, TestSamples(10000), 8000, &error);

    // The limit holds for the whole process, so it is lifted before the checks and before any
    // other test writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(bWritten);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}
