/*
 * Builds WAV files byte by byte, writes them to temporary files and checks what CWaveFileIn makes
 * of them. Put16 and Put32 encode the fields, Chunk and Riff wrap them, and the fixture's Write
 * stores the result and hands back a path for Open. The sample data come from a formula, so
 * ReadAllPasses can recompute the expected value of a frame from its index alone. Output
 * structures are filled with marker values before Open, which shows whether a call wrote to them.
 * Open must succeed with a buffer size above 0 before Read can deliver anything; with 0 it only
 * reports format and length.
 */
#include "sources/WaveFileIn.h"
#include "sources/SourceErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Samples per Read; the tests that read pass the same number to Open as the buffer size.
constexpr int kPass = 2048;

// Low byte first, as RIFF files store numbers, whatever the byte order of the machine running the
// test.
void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        s.push_back(static_cast<char>((v >> (8 * n)) & 0xFF));
}

// A chunk with its header; nClaimed overrides the size field (for chunks cut short).
std::string Chunk(const char* id, const std::string& data, int64_t nClaimed = -1)
{
    // Takes exactly four characters, so the trailing space in "fmt " is kept and the terminator is
    // not.
    std::string s(id, 4);
    // A negative nClaimed means the true size; 0 is a valid claim.
    Put32(s, static_cast<uint32_t>(nClaimed >= 0 ? nClaimed : int64_t(data.size())));
    s += data;
    // RIFF pads odd chunks to an even length without counting the pad byte in the size. A chunk
    // with a claimed size gets none, so that the file can end exactly where its data end.
    if (nClaimed < 0 && (data.size() & 1))
        s.push_back('\0');
    return s;
}

std::string Riff(const std::string& body, const char* form = "WAVE")
{
    std::string s("RIFF");
    // The size covers the four bytes of the form and the body, but not "RIFF" or the size field
    // itself.
    Put32(s, static_cast<uint32_t>(4 + body.size()));
    s += form;
    s += body;
    return s;
}

// "fmt " data: the 16 PCM bytes, then for nExtra above 0 a cbSize field and the extra bytes.
std::string FormatData(uint16_t nTag, uint16_t nChannels, uint32_t nRate, uint16_t nBits,
                       int nExtra = 0)
{
    // Bytes per frame, with whole bytes per sample: 16-bit stereo gives 4, and 12 bits count as
    // one byte.
    const uint16_t nAlign = static_cast<uint16_t>(nChannels * (nBits / 8));
    std::string s;
    Put16(s, nTag);
    Put16(s, nChannels);
    Put32(s, nRate);
    Put32(s, nRate * nAlign);
    Put16(s, nAlign);
    Put16(s, nBits);
    if (nExtra > 0)
    {
        // cbSize counts only what follows it: nExtra 24 gives cbSize 22 and 22 filler bytes,
        // nExtra 2 gives cbSize 0 and nothing more.
        Put16(s, static_cast<uint16_t>(nExtra - 2));
        s.append(static_cast<size_t>(nExtra - 2), '\x5A');
    }
    return s;
}

// Distinct, never zero, both signs: a padded zero can never pass for a sample.
int16_t SampleAt(size_t n)
{
    // 7919 shares no factor with 30000, so magnitudes repeat only after 30000 frames. They run
    // from 1 to 30000 and fit int16_t with either sign: frame 0 gives 1, frame 1 gives -7920.
    const int nValue = 1 + static_cast<int>((n * 7919) % 30000);
    return static_cast<int16_t>(n & 1 ? -nValue : nValue);
}

std::string Pcm16(size_t nFrames)
{
    std::string s;
    for (size_t n = 0; n < nFrames; ++n)
        Put16(s, static_cast<uint16_t>(SampleAt(n)));
    return s;
}

// The plain case, mono 16-bit PCM; a rate outside the limits turns it into a file that Open
// refuses.
std::string MonoWav(size_t nFrames, uint32_t nRate = 8000)
{
    return Riff(Chunk("fmt ", FormatData(1, 1, nRate, 16)) + Chunk("data", Pcm16(nFrames)));
}

// Marker values that no test file contains, so a field that Open left alone can be told from one
// it filled in.
WAVEFORMATEX Sentinel()
{
    WAVEFORMATEX format;
    format.wFormatTag = 0xBEEF;
    format.nChannels = 0xBEEF;
    format.nSamplesPerSec = 0xDEADBEEF;
    format.nAvgBytesPerSec = 0xDEADBEEF;
    format.nBlockAlign = 0xBEEF;
    format.wBitsPerSample = 0xBEEF;
    format.cbSize = 0xBEEF;
    return format;
}

// Keeps the paths of the files a test writes and removes them afterwards, also when an ASSERT ends
// the test early.
class WaveFileIn : public ::testing::Test
{
protected:
    std::string Write(const std::string& bytes)
    {
        // The process id separates test processes running at the same time, and the running index
        // separates the files within one test.
        const std::string path = ::testing::TempDir() + "wavefilein_" + std::to_string(::getpid()) +
                                 "_" + std::to_string(m_paths.size()) + ".wav";
        std::FILE* pFile = std::fopen(path.c_str(), "wb");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(pFile, nullptr);
        if (pFile)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), pFile);
            std::fclose(pFile);
        }
        m_paths.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string& path : m_paths)
            std::remove(path.c_str());
    }

    // Reads passes until the end and checks each against the first nRealFrames samples of
    // SampleAt, zeros after them; returns the number of passes delivered.
    int ReadAllPasses(CWaveFileIn& source, size_t nRealFrames)
    {
        std::vector<double> pass(kPass);
        int nPasses = 0;
        // Only 0 ends the loop normally. An error of -1 enters the body, fails the check there and
        // breaks without being counted as a pass.
        for (int nResult; (nResult = source.Read(pass.data(), kPass)) != 0; ++nPasses)
        {
            EXPECT_EQ(nResult, kPass);
            // The pass limit keeps a source that never reports its end from hanging the test.
            if (nResult != kPass || nPasses > 100)
                break;
            for (size_t n = 0; n < kPass; ++n)
            {
                // Index in the whole file: sample 5 of the third pass is frame 2 * 2048 + 5 =
                // 4101.
                const size_t nFrame = static_cast<size_t>(nPasses) * kPass + n;
                const double dExpected = nFrame < nRealFrames ? SampleAt(nFrame) : 0.0;
                // Exact comparison is right here, since a double holds each 16-bit value without
                // rounding.
                if (pass[n] != dExpected)
                {
                    ADD_FAILURE() << "pass " << nPasses << " sample " << n << ": " << pass[n]
                                  << " instead of " << dExpected;
                    // Leaves only the loop over samples, so a bad pass reports its first mismatch
                    // and the following passes are still checked.
                    break;
                }
            }
        }
        return nPasses;
    }

    std::vector<std::string> m_paths;
};

TEST_F(WaveFileIn, ProbeReportsFormatAndLengthAndCloses)
{
    const std::string path = Write(MonoWav(10000));
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    // Buffer size 0 asks for a probe: the count is the bare number of frames and the file is
    // closed again on success.
    EXPECT_EQ(source.Open(path.c_str(), &format, 0, &nCount), 0);
    EXPECT_EQ(source.LastError(), 0);
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 8000u);
    EXPECT_EQ(format.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0xBEEF); // not part of what the file reports
    EXPECT_EQ(nCount, 10000u);
    EXPECT_FALSE(source.IsOpen());
    double d;
    EXPECT_EQ(source.Read(&d, 1), -1);
    // The successful probe left the error at 0; it is the Read on the closed source that sets it.
    EXPECT_EQ(source.LastError(), kErrNotOpen);
}

TEST_F(WaveFileIn, CountWithABufferIsTheNextWholeBufferAbove)
{
    struct SCase
    {
        size_t nFrames;
        unsigned nPerBuffer;
        unsigned nExpected;
    };
    // With a buffer the count is nFrames - nFrames % nPerBuffer + nPerBuffer. An exact multiple
    // therefore gains a whole extra buffer: 8192 gives 10240, while 2047 gives 2048.
    const SCase cases[] = {
        {10000, 0, 10000},  {10000, 2048, 10240}, {8192, 2048, 10240},  {2048, 2048, 4096},
        {2047, 2048, 2048}, {1, 2048, 2048},      {10000, 1000, 11000},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFrames) + " frames, buffer " + std::to_string(c.nPerBuffer));
        const std::string path = Write(MonoWav(c.nFrames));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        EXPECT_EQ(source.Open(path.c_str(), &format, c.nPerBuffer, &nCount), 0);
        EXPECT_EQ(nCount, c.nExpected);
        EXPECT_EQ(source.IsOpen(), c.nPerBuffer > 0);
        EXPECT_EQ(format.nSamplesPerSec, 8000u);
    }
}

TEST_F(WaveFileIn, StaysOpenWithABufferUntilClosed)
{
    const std::string path = Write(MonoWav(100));
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
    EXPECT_TRUE(source.IsOpen());
    source.Close();
    EXPECT_FALSE(source.IsOpen());
    source.Close(); // harmless twice
    EXPECT_FALSE(source.IsOpen());
    std::vector<double> pass(kPass);
    EXPECT_EQ(source.Read(pass.data(), kPass), -1);
    EXPECT_EQ(source.LastError(), kErrNotOpen);

    // A source that was never opened must answer like one that was closed.
    CWaveFileIn neverOpened;
    EXPECT_EQ(neverOpened.Read(pass.data(), kPass), -1);
    EXPECT_EQ(neverOpened.LastError(), kErrNotOpen);
}

TEST_F(WaveFileIn, AcceptsEveryPcmFormatWithinItsLimits)
{
    struct SCase
    {
        uint16_t nChannels;
        uint32_t nRate;
        uint16_t nBits;
        size_t nDataBytes;
        unsigned nFrames; // whole frames
    };
    // 5000 and 44100 Hz are the ends of the accepted range. Leftover bytes do not count as a
    // frame: 2001 bytes of 16-bit mono are 1000 frames, and 4003 bytes of 16-bit stereo are 1000
    // as well.
    const SCase cases[] = {
        {2, 22050, 8, 1000, 500},  {1, 5000, 8, 777, 777},     {2, 44100, 16, 4000, 1000},
        {1, 8000, 16, 2001, 1000}, {2, 11025, 16, 4003, 1000}, {1, 44100, 16, 20, 10},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nChannels) + " channels, " + std::to_string(c.nRate) +
                     " Hz, " + std::to_string(c.nBits) + " bits");
        const std::string path =
            Write(Riff(Chunk("fmt ", FormatData(1, c.nChannels, c.nRate, c.nBits)) +
                       Chunk("data", std::string(c.nDataBytes, '\x11'))));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        EXPECT_EQ(source.Open(path.c_str(), &format, 0, &nCount), 0);
        EXPECT_EQ(nCount, c.nFrames);
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.nChannels, c.nChannels);
        EXPECT_EQ(format.nSamplesPerSec, c.nRate);
        EXPECT_EQ(format.wBitsPerSample, c.nBits);
        EXPECT_EQ(format.nBlockAlign, c.nChannels * c.nBits / 8);
        EXPECT_EQ(format.nAvgBytesPerSec, c.nRate * c.nChannels * c.nBits / 8);
        EXPECT_FALSE(source.IsOpen());
    }
}

TEST_F(WaveFileIn, RejectsFormatsOutsideItsLimits)
{
    struct SCase
    {
        const char* pszWhat;
        uint16_t nTag;
        uint16_t nChannels;
        uint32_t nRate;
        uint16_t nBits;
    };
    // The rows lie just outside a limit or carry another format tag. 4999 and 44101 Hz pair with
    // the 5000 and 44100 Hz accepted in the test above.
    const SCase cases[] = {
        {"48000 Hz", 1, 1, 48000, 16},      {"4999 Hz", 1, 1, 4999, 16},
        {"44101 Hz", 1, 1, 44101, 16},      {"no channels", 1, 0, 8000, 16},
        {"three channels", 1, 3, 8000, 16}, {"12 bits", 1, 1, 8000, 12},
        {"24 bits", 1, 1, 8000, 24},        {"float", 3, 1, 8000, 16},
        {"tag 0", 0, 1, 8000, 16},          {"A-law", 6, 1, 8000, 8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string path =
            Write(Riff(Chunk("fmt ", FormatData(c.nTag, c.nChannels, c.nRate, c.nBits)) +
                       Chunk("data", std::string(400, '\x22'))));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        EXPECT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), kErrWaveFormat);
        EXPECT_EQ(source.LastError(), kErrWaveFormat);
        EXPECT_EQ(nCount, 400u); // the data size in bytes, written before the format check
        // A refused format must not reach the caller's structure, even though the count has been
        // written by then.
        EXPECT_EQ(format.wFormatTag, 0xBEEF);
        EXPECT_EQ(format.nSamplesPerSec, 0xDEADBEEFu);
        EXPECT_FALSE(source.IsOpen());
    }
}

TEST_F(WaveFileIn, RejectsBrokenStructures)
{
    const std::string fmt = Chunk("fmt ", FormatData(1, 1, 8000, 16));
    const std::string data = Chunk("data", Pcm16(100));
    // "fmt " that claims 16 bytes where the file ends after 10, behind a good "data".
    const std::string cutFmt =
        Riff(data + Chunk("fmt ", FormatData(1, 1, 8000, 16).substr(0, 10), 16));
    struct SCase
    {
        const char* pszWhat;
        std::string bytes;
        int nExpected;
    };
    // The LIST row has a complete data chunk nested inside another chunk, which must not be found:
    // only chunks at the top level count. The empty data chunk has an error of its own, distinct
    // from a missing one.
    const SCase cases[] = {
        {"text file", "This is a text file, not a recording.\n", kErrWaveNotRiff},
        {"empty file", "", kErrWaveNotRiff},
        {"RIFF of another form", Riff(fmt + data, "AVI "), kErrWaveNotRiff},
        {"no fmt chunk", Riff(data), kErrWaveChunk},
        {"no data chunk", Riff(fmt), kErrWaveChunk},
        {"data only in a LIST", Riff(fmt + Chunk("LIST", "INFO" + data)), kErrWaveChunk},
        {"fmt cut by the end of the file", cutFmt, kErrWaveChunk},
        {"empty data chunk", Riff(fmt + Chunk("data", "")), kErrWaveEmpty},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string path = Write(c.bytes);
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        // Starts at a value other than 0, so the 0 expected for the empty data chunk must have
        // been written by Open.
        unsigned nCount = 12345;
        EXPECT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), c.nExpected);
        EXPECT_EQ(source.LastError(), c.nExpected);
        EXPECT_EQ(format.wFormatTag, 0xBEEF);
        EXPECT_FALSE(source.IsOpen());
        if (c.nExpected == kErrWaveEmpty)
        {
            EXPECT_EQ(nCount, 0u);
        }
    }
}

TEST_F(WaveFileIn, MissingFileIs101)
{
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    // The directory is missing too, so no file left behind by another test can make this open
    // succeed.
    const std::string path = ::testing::TempDir() + "no_such_dir_for_wavefilein/missing.wav";
    EXPECT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), kErrWaveOpen);
    EXPECT_EQ(source.LastError(), kErrWaveOpen);
    EXPECT_FALSE(source.IsOpen());
}

TEST_F(WaveFileIn, LastErrorIsClearedByTheNextOpen)
{
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    // The temporary path string lives until the end of the full expression, so the pointer from
    // c_str() is valid throughout Open.
    ASSERT_EQ(source.Open(Write(MonoWav(10, 48000)).c_str(), &format, 0, &nCount), kErrWaveFormat);
    EXPECT_EQ(source.Open(Write(MonoWav(10)).c_str(), &format, 0, &nCount), 0);
    EXPECT_EQ(source.LastError(), 0);
}

TEST_F(WaveFileIn, ExtendedFormatRecordIsReadUpToItsPcmFields)
{
    struct SCase
    {
        int nExtra; // bytes beyond the 16: a cbSize field and what it counts
        uint16_t nTag;
        int nExpected;
    };
    // Records of 18 and 40 bytes. The extra bytes do not matter when the tag is 1, and they do not
    // rescue another tag: 0xFFFE, the extensible format, is refused although its other fields
    // describe 16-bit PCM.
    const SCase cases[] = {
        {2, 1, 0},
        {24, 1, 0},
        {2, 3, kErrWaveFormat},
        {24, 0xFFFE, kErrWaveFormat},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(16 + c.nExtra) + " bytes, tag " + std::to_string(c.nTag));
        const std::string path = Write(Riff(
            Chunk("fmt ", FormatData(c.nTag, 1, 8000, 16, c.nExtra)) + Chunk("data", Pcm16(300))));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), c.nExpected);
        // A refused file has nothing to read; the accepted ones must still deliver their samples,
        // which shows that the extra bytes were skipped.
        if (c.nExpected != 0)
            continue;
        EXPECT_EQ(nCount, static_cast<unsigned>(kPass));
        EXPECT_EQ(format.cbSize, 0xBEEF);
        EXPECT_EQ(ReadAllPasses(source, 300), 1);
    }
}

TEST_F(WaveFileIn, ShortFormatRecordLeavesTheFormatCheckToDecide)
{
    struct SCase
    {
        size_t nBytes; // of the 16 PCM bytes, only the first nBytes are in the chunk
        int nExpected;
    };
    // Without the bits per sample (14 bytes) the record holds 0 bits; without anything
    // it holds tag 0. Either way the format is refused, the chunk is not broken.
    const SCase cases[] = {{14, kErrWaveFormat}, {7, kErrWaveFormat}, {0, kErrWaveFormat}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nBytes) + " bytes");
        // At 7 bytes the record ends inside the sample rate, and Chunk adds a pad byte that does
        // not belong to it.
        const std::string path =
            Write(Riff(Chunk("fmt ", FormatData(1, 1, 8000, 16).substr(0, c.nBytes)) +
                       Chunk("data", Pcm16(100))));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        EXPECT_EQ(source.Open(path.c_str(), &format, 0, &nCount), c.nExpected);
        // The data size in bytes, 100 frames of 2, is reported although the format is refused.
        EXPECT_EQ(nCount, 200u);
    }
}

TEST_F(WaveFileIn, FindsChunksInAnyOrder)
{
    const std::string fmt = Chunk("fmt ", FormatData(1, 1, 8000, 16));
    const std::string data = Chunk("data", Pcm16(10));
    const std::string oddList = Chunk("LIST", "INFOISFT\x05\0\0\0abcde"); // 17 bytes
    // Non-zero bytes behind the samples: reading past the end of the data chunk would put them
    // where zeros are expected.
    const std::string trailer = Chunk("LIST", "INFO" + Chunk("ICMT", "loud trailer bytes"));
    struct SCase
    {
        const char* pszWhat;
        std::string body;
    };
    // The odd-sized rows depend on the pad byte being skipped; without that the search would land
    // one byte early and miss the next header. The last row makes the fmt chunk itself odd, 17
    // bytes and a pad.
    const SCase cases[] = {
        {"data before fmt", data + fmt},
        {"odd-sized LIST before fmt", oddList + fmt + data},
        {"odd-sized LIST between data and fmt", data + oddList + fmt},
        {"chunk after data", fmt + data + trailer},
        {"odd-sized fmt", Chunk("fmt ", FormatData(1, 1, 8000, 16) + "x") + data},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string path = Write(Riff(c.body));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
        EXPECT_EQ(format.nSamplesPerSec, 8000u);
        EXPECT_EQ(nCount, static_cast<unsigned>(kPass));
        // The ten samples, then zeros: nothing of another chunk among them.
        EXPECT_EQ(ReadAllPasses(source, 10), 1);
        EXPECT_FALSE(source.IsTruncated());
    }
}

TEST_F(WaveFileIn, BufferThatCannotBeAllocatedIs100)
{
    const std::string path = Write(MonoWav(100));
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    // 0x80000000 samples of 2 bytes are 2^32 bytes, just more than a 32-bit size can hold. The
    // file itself is good, so the buffer is the only reason to fail.
    EXPECT_EQ(source.Open(path.c_str(), &format, 0x80000000u, &nCount), kErrNoMemory);
    EXPECT_EQ(source.LastError(), kErrNoMemory);
    EXPECT_FALSE(source.IsOpen());
}

TEST_F(WaveFileIn, DeliversSamplesOnTheSigned16BitScale)
{
    // Little-endian bytes typed out, so the test does not lean on its own encoder.
    const std::string bytes("\x00\x00"
                            "\x01\x00"
                            "\xFF\xFF"
                            "\xFF\x7F"
                            "\x00\x80"
                            "\x34\x12"
                            "\xCC\xED",
                            14);
    // The last two bytes, CC ED, read as 0xEDCC, which is -0x1234 in two's complement.
    const double expected[] = {0, 1, -1, 32767, -32768, 0x1234, -0x1234};
    const std::string path =
        Write(Riff(Chunk("fmt ", FormatData(1, 1, 8000, 16)) + Chunk("data", bytes)));
    CWaveFileIn source;
    WAVEFORMATEX format = Sentinel();
    unsigned nCount = 0;
    ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
    // Filled with 99 so that the zeros behind the seven samples must have been written by Read.
    std::vector<double> pass(kPass, 99.0);
    ASSERT_EQ(source.Read(pass.data(), kPass), kPass);
    for (size_t n = 0; n < std::size(expected); ++n)
        EXPECT_EQ(pass[n], expected[n]) << "sample " << n;
    for (size_t n = std::size(expected); n < kPass; ++n)
        ASSERT_EQ(pass[n], 0.0) << "sample " << n;
    // Seven samples do not fill a pass, so the padded pass was the last one and the end follows at
    // once.
    EXPECT_EQ(source.Read(pass.data(), kPass), 0);
}

TEST_F(WaveFileIn, DeliversWholePassesThenAZeroPaddedLastOne)
{
    struct SCase
    {
        size_t nFrames;
        int nPasses;
    };
    // 10000 frames: four full passes, then 1808 samples and 240 zeros; 8192: four full
    // passes, then one of zeros only.
    const SCase cases[] = {{10000, 5}, {8192, 5}, {2048, 2}, {2049, 2}, {1, 1}};
    // 2049 frames need a second pass with one sample and 2047 zeros. A single frame is padded
    // within the first pass, so no second one follows.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFrames) + " frames");
        const std::string path = Write(MonoWav(c.nFrames));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
        const int nPasses = ReadAllPasses(source, c.nFrames);
        EXPECT_EQ(nPasses, c.nPasses);
        // The count Open promised is exactly what Read delivers: 10000 frames give 5 passes, or
        // 10240 samples.
        EXPECT_EQ(static_cast<unsigned>(nPasses) * kPass, nCount);
        std::vector<double> pass(kPass);
        EXPECT_EQ(source.Read(pass.data(), kPass), 0); // stays at the end
        EXPECT_EQ(source.LastError(), 0);
        EXPECT_FALSE(source.IsTruncated());
        EXPECT_EQ(source.MissingSamples(), 0u);
    }
}

TEST_F(WaveFileIn, ReadRefusesWhatItCannotServe)
{
    struct SCase
    {
        const char* pszWhat;
        uint16_t nChannels;
        uint16_t nBits;
        int nSamples;
        int nExpectedError;
    };
    // Open accepts stereo and 8-bit files, but Read serves only mono 16-bit ones, so the format
    // error appears at the first Read. The other rows ask for a sample count that differs from the
    // buffer size given to Open.
    const SCase cases[] = {
        {"stereo 16-bit", 2, 16, kPass, kErrWaveFormat},
        {"mono 8-bit", 1, 8, kPass, kErrWaveFormat},
        {"half a pass", 1, 16, kPass / 2, kErrInvalidParam},
        {"more than a pass", 1, 16, kPass + 1, kErrInvalidParam},
        {"no samples", 1, 16, 0, kErrInvalidParam},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string path = Write(Riff(
            Chunk("fmt ", FormatData(1, c.nChannels, 8000, c.nBits)) + Chunk("data", Pcm16(100))));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
        // One sample longer than a pass, so the row that asks for kPass + 1 has room for what it
        // requests.
        std::vector<double> pass(kPass + 1);
        EXPECT_EQ(source.Read(pass.data(), c.nSamples), -1);
        EXPECT_EQ(source.LastError(), c.nExpectedError);
        if (c.nExpectedError == kErrInvalidParam) // nothing consumed by the refused call
        {
            EXPECT_EQ(ReadAllPasses(source, 100), 1);
        }
    }
}

TEST_F(WaveFileIn, TruncatedDataChunkEndsWithWhatTheFileHolds)
{
    struct SCase
    {
        uint32_t nClaimed; // frames the data chunk claims
        size_t nHeld;      // whole frames the file holds
        bool bHalfFrame;   // one more byte, less than a frame
        int nPasses;
        unsigned nMissing;
    };
    // The missing count is in whole frames, so an extra half frame changes nothing: 10000 claimed
    // and 3000 held leave 7000 either way. With nothing held the chunk still claims data, so it
    // opens and gives one pass of zeros, unlike a chunk of size 0.
    const SCase cases[] = {
        {10000, 3000, false, 2, 7000}, // second pass: 952 samples, then zeros
        {10000, 3000, true, 2, 7000},
        {10000, 4096, false, 3, 5904}, // the file ends with a pass: one of zeros follows
        {1000, 999, false, 1, 1},
        {10000, 0, false, 1, 10000},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nHeld) + " of " + std::to_string(c.nClaimed) + " frames" +
                     (c.bHalfFrame ? " and a byte" : ""));
        std::string held = Pcm16(c.nHeld);
        if (c.bHalfFrame)
            held.push_back('\x7F');
        // The data chunk comes last, so the end of the file is what cuts it short; the claim is
        // converted from frames to bytes.
        const std::string path = Write(Riff(Chunk("fmt ", FormatData(1, 1, 8000, 16)) +
                                            Chunk("data", held, int64_t(c.nClaimed) * 2)));
        CWaveFileIn source;
        WAVEFORMATEX format = Sentinel();
        unsigned nCount = 0;
        ASSERT_EQ(source.Open(path.c_str(), &format, kPass, &nCount), 0);
        // The count follows the claim, not what the file holds: 10000 claimed frames announce
        // 10240 samples even where only two passes, 4096 samples, will come.
        EXPECT_EQ(nCount, c.nClaimed - c.nClaimed % kPass + kPass);
        EXPECT_EQ(ReadAllPasses(source, c.nHeld), c.nPasses);
        std::vector<double> pass(kPass);
        EXPECT_EQ(source.Read(pass.data(), kPass), 0);
        // Checked after the file has been read to its end, where the shortfall shows. It is not an
        // error: Read has just returned 0, not -1.
        EXPECT_TRUE(source.IsTruncated());
        EXPECT_EQ(source.MissingSamples(), c.nMissing);

        // The next file starts with a clean slate.
        ASSERT_EQ(source.Open(Write(MonoWav(10)).c_str(), &format, kPass, &nCount), 0);
        EXPECT_FALSE(source.IsTruncated());
        EXPECT_EQ(source.MissingSamples(), 0u);
    }
}

} // namespace
