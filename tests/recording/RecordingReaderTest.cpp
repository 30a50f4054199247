// The recording reader on its own: exact samples at 8 kHz, conversion of rate and
// channels, clipping, errors in words, and the converter to the receiver's WAV format.
#include "RecordingReader.h"
#include "ScratchDirectory.h"
#include "SoundFileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>

namespace
{

// Collects blocks until Read returns 0, the end of the recording. A negative result also ends the
// loop, but then the check below fails with the reader's error text, and the samples read so far
// are still returned.
std::vector<double> ReadAll(CRecordingReader& reader)
{
    std::vector<double> samples;
    double block[1000];
    std::string error;
    long nRead = 0;
    while ((nRead = reader.Read(block, 1000, &error)) > 0)
        samples.insert(samples.end(), block, block + nRead);
    EXPECT_EQ(nRead, 0) << error;
    return samples;
}

// The amplitude is in 16-bit sample units, where full scale is 32768, not in the range from -1 to
// 1. The phase starts at 0, and a fraction of a sample at the end is dropped.
std::vector<double> Tone(double dHz, double dRate, double dSeconds, double dAmplitude)
{
    std::vector<double> samples(static_cast<size_t>(dRate * dSeconds));
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = dAmplitude * std::sin(2.0 * std::numbers::pi * dHz * n / dRate);
    return samples;
}

// Frequency of a tone near dHz from the slope of its phase against dHz.
double MeasureFrequency(const std::vector<double>& samples, double dHz, double dRate)
{
    // A tenth of a second, 800 samples at 8000 samples/s. It holds whole cycles of the tones used
    // here, 150 of them at 1500 Hz, so the mirror component of the real signal cancels in the sum.
    const size_t nWindow = static_cast<size_t>(dRate / 10);
    auto phaseAt = [&](size_t nStart)
    {
        std::complex<double> sum = 0.0;
        // The reference is counted from sample 0, not from the window's start, so a tone at
        // exactly dHz shows the same phase in both windows.
        for (size_t n = nStart; n < nStart + nWindow; ++n)
            sum += samples[n] * std::polar(1.0, -2.0 * std::numbers::pi * dHz * n / dRate);
        return std::arg(sum);
    };
    // Away from the converter's start and end; one second apart keeps the phase unwrapped
    // for errors up to half a hertz.
    const size_t nFirst = static_cast<size_t>(dRate), nSecond = nFirst + static_cast<size_t>(dRate);
    // The second window ends 2.1 seconds into the samples, so they must be at least that long:
    // 16800 at 8000 samples/s.
    double dTurn = phaseAt(nSecond) - phaseAt(nFirst);
    // The difference of two angles can lie anywhere within two pi either way; this brings it back
    // to within pi. A tone at 1500.1 Hz against 1500 turns by 0.628 rad in the second, which adds
    // 0.1 Hz.
    dTurn = std::remainder(dTurn, 2.0 * std::numbers::pi);
    return dHz + dTurn / (2.0 * std::numbers::pi);
}

class RecordingReader : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) { return (m_dir / name).string(); }
    CScratchDirectory m_dir{"recording_reader"};
};

TEST_F(RecordingReader, EightKilohertzSixteenBitMonoIsReadSampleForSample)
{
    std::vector<double> samples(5000);
    // The product wraps into 16 bits and so spreads over both signs: n = 5 gives 39595, stored as
    // -25941. Values like these make a shifted, scaled or lost sample show in the exact
    // comparison.
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<double>(static_cast<int16_t>(n * 7919u));
    // WriteSoundFile returns an empty string on success, so a failed write shows its reason here.
    ASSERT_EQ(WriteSoundFile(Path("a.wav"), samples, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    CRecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(Path("a.wav"), {}, &error)) << error;
    EXPECT_EQ(ReadAll(reader), samples);
}

TEST_F(RecordingReader, ToneAt44100HzReadsTheSameFrequencyAt8000)
{
    ASSERT_EQ(WriteSoundFile(Path("tone.wav"), Tone(1500.0, 44100.0, 4.0, 10000.0), 44100, 1,
                             SF_FORMAT_WAV | SF_FORMAT_FLOAT),
              "");
    CRecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(Path("tone.wav"), {}, &error)) << error;
    const std::vector<double> samples = ReadAll(reader);
    // 4 seconds make 32000 samples; the converter may be off by two at the ends.
    EXPECT_NEAR(static_cast<double>(samples.size()), 4.0 * 8000.0, 2.0);
    EXPECT_NEAR(MeasureFrequency(samples, 1500.0, 8000.0), 1500.0, 0.1);
    // The level survives the conversion.
    double dPeak = 0.0;
    // Only seconds 1 to 3 are searched, away from the converter's start and end. At 8000 samples/s
    // a 1500 Hz tone is sampled at multiples of 22.5 degrees, so its crest is among the samples if
    // the alignment is kept.
    for (size_t n = 8000; n < 24000; ++n)
        dPeak = std::max(dPeak, std::abs(samples[n]));
    EXPECT_NEAR(dPeak, 10000.0, 100.0);
}

TEST_F(RecordingReader, ChannelsArePickedOrMixed)
{
    const std::vector<double> left(4000, 1000.0), right(4000, -3000.0);
    ASSERT_EQ(WriteSoundFile(Path("st.wav"), Interleave(left, right), 8000, 2,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    // Mix is the mean of both channels, not their sum: (1000 - 3000) / 2 = -1000.
    for (const auto& [channel, dExpected] :
         {std::pair{EChannel::Left, 1000.0}, {EChannel::Right, -3000.0}, {EChannel::Mix, -1000.0}})
    {
        CRecordingReader reader;
        std::string error;
        SRecordingOptions options;
        options.channel = channel;
        ASSERT_TRUE(reader.Open(Path("st.wav"), options, &error)) << error;
        const std::vector<double> samples = ReadAll(reader);
        // 8000 interleaved values are 4000 frames, and each frame gives one sample.
        ASSERT_EQ(samples.size(), 4000u);
        EXPECT_EQ(samples[1234], dExpected);
    }
}

TEST_F(RecordingReader, SamplesBeyondFullScaleAreClippedNeverWrapped)
{
    // A float recording at 1.5 times full scale, at 8 kHz and at 48 kHz.
    for (const int nRate : {8000, 48000})
    {
        SCOPED_TRACE(nRate);
        ASSERT_EQ(WriteSoundFile(Path("loud.wav"), Tone(1000.0, nRate, 1.0, 1.5 * 32768.0), nRate,
                                 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                  "");
        CRecordingReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(Path("loud.wav"), {}, &error)) << error;
        const std::vector<double> samples = ReadAll(reader);
        // One second gives about 8000 samples; the lower bound leaves room for what the converter
        // may lose at the ends.
        ASSERT_GT(samples.size(), 7000u);
        const auto [pMin, pMax] = std::minmax_element(samples.begin(), samples.end());
        // At 8 kHz the tone steps by 45 degrees, through 0, 34756 and 49152; the last two must
        // both come out as 32767. The negative limit is one larger, as in 16-bit samples.
        EXPECT_EQ(*pMax, 32767.0);
        EXPECT_EQ(*pMin, -32768.0);
        // Clipped tops stay at the top: a wrapped sample would jump to the other side.
        for (size_t n = 1; n < samples.size(); ++n)
            ASSERT_LT(std::abs(samples[n] - samples[n - 1]), 40000.0) << n;
    }
}

TEST_F(RecordingReader, UnusableRecordingsAreRefusedInWords)
{
    std::ofstream(Path("notes.txt")) << "no samples in here, not even a header";
    ASSERT_EQ(WriteSoundFile(Path("three.wav"), std::vector<double>(300, 0.0), 8000, 3,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    // 7999 and, below, 192001 lie one step outside the accepted range of 8000 to 192000.
    ASSERT_EQ(WriteSoundFile(Path("slow.wav"), std::vector<double>(300, 0.0), 7999, 1,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    ASSERT_EQ(WriteSoundFile(Path("fast.wav"), std::vector<double>(3000, 0.0), 192001, 1,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    {
        // The inner block closes the stream, so the bytes are in the file before the reader opens
        // it.
        std::ofstream cut(Path("cut.flac"), std::ios::binary);
        // The signature alone marks it as FLAC, but no usable header follows: the refusal has to
        // speak of reading, not of an unknown kind of file.
        cut << "fLaC" << std::string(10, '\0');
    }
    // Plain WAV headers whose rate field (bytes 24 to 27) is damaged: 0 and 4e9.
    for (const auto& [pName, nRate] : {std::pair<const char*, uint32_t>{"zero.wav", 0u},
                                       std::pair<const char*, uint32_t>{"huge.wav", 4000000000u}})
    {
        // A valid file is written first, so that the rate is the only thing wrong with it.
        ASSERT_EQ(WriteSoundFile(Path(pName), std::vector<double>(300, 0.0), 8000, 1,
                                 SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                  "");
        // Opened for reading as well as writing, because writing alone would empty the file.
        std::fstream file(Path(pName), std::ios::binary | std::ios::in | std::ios::out);
        // WAV fields store the low byte first: 4000000000 is written as 00 28 6B EE in hex.
        file.seekp(24);
        for (int n = 0; n < 4; ++n)
            file.put(static_cast<char>((nRate >> (8 * n)) & 0xFF));
    }
    struct SCase
    {
        const char* pName;
        // Only a part of the message, which may stand anywhere in it.
        const char* pReason;
    };
    const SCase cases[] = {
        {"missing.wav", "cannot open 'missing.wav': No such file or directory"},
        {"notes.txt", "is not a RIFF WAVE file nor any other recording libsndfile reads"},
        {"cut.flac", "cannot be read: "},
        {".", "it is a directory"},
        {"three.wav", "has 3 channels; the receiver takes one or two. Keep two with: sox"},
        {"slow.wav", "sampled at 7999 samples/s; the receiver takes 8000 to 192000. Convert it "
                     "with: sox"},
        {"fast.wav", "-r 48000 converted.wav"},
        {"zero.wav", "header gives a sample rate of 0: the recording is damaged"},
        {"huge.wav", "is sampled at 4000000000 samples/s; the receiver takes 8000 to 192000"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CRecordingReader reader;
        std::string error;
        const std::string path = c.pName[0] == '.' ? m_dir.Path().string() : Path(c.pName);
        // The missing file is passed without its directory, since the expected message quotes the
        // bare name. The "." case stands for the scratch directory itself.
        EXPECT_FALSE(reader.Open(c.pName[0] == 'm' ? std::string(c.pName) : path, {}, &error));
        EXPECT_NE(error.find(c.pReason), std::string::npos) << error;
        // No conversion mends a damaged header.
        if (c.pName[0] == 'z' || c.pName[0] == 'h')
        {
            EXPECT_EQ(error.find("sox"), std::string::npos) << error;
        }
    }
}

TEST_F(RecordingReader, ConvertsAnyRecordingToTheReceiversWavFormat)
{
    // The same tone on both channels, so that the mix to mono leaves it unchanged. At 48000
    // samples/s its 192000 frames become 32000.
    const std::vector<double> tone = Tone(1200.0, 48000.0, 4.0, 8000.0);
    ASSERT_EQ(WriteSoundFile(Path("in.flac"), Interleave(tone, tone), 48000, 2,
                             SF_FORMAT_FLAC | SF_FORMAT_PCM_24),
              "");
    std::string error;
    ASSERT_TRUE(ConvertToReceiverWav(Path("in.flac"), Path("out.wav"), &error)) << error;

    // libsndfile requires the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    // Read back with libsndfile itself rather than CRecordingReader, so an error shared by reader
    // and converter cannot hide.
    SNDFILE* pFile = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(info.samplerate, 8000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_NEAR(static_cast<double>(info.frames), 32000.0, 2.0);
    std::vector<short> pcm(static_cast<size_t>(info.frames));
    sf_read_short(pFile, pcm.data(), info.frames);
    sf_close(pFile);
    const std::vector<double> samples(pcm.begin(), pcm.end());
    EXPECT_NEAR(MeasureFrequency(samples, 1200.0, 8000.0), 1200.0, 0.1);
    // The copy is in the engine's own format, the original is not.
    EXPECT_TRUE(IsReceiverWav(Path("out.wav")));
    EXPECT_FALSE(IsReceiverWav(Path("in.flac")));
    // A file that does not exist is simply not in the receiver's format.
    EXPECT_FALSE(IsReceiverWav(Path("none.wav")));

    // What cannot be read leaves nothing behind.
    EXPECT_FALSE(ConvertToReceiverWav(Path("none.wav"), Path("out2.wav"), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Path("out2.wav")));
}

TEST_F(RecordingReader, ConversionReportsItsProgressToTheEndAndStopsWhenTold)
{
    const std::vector<double> tone = Tone(1200.0, 48000.0, 20.0, 8000.0); // 40 blocks out
    ASSERT_EQ(WriteSoundFile(Path("in.wav"), tone, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16), "");

    std::vector<std::pair<uint64_t, uint64_t>> reports;
    // Returning true lets the conversion go on; false stops it.
    auto record = [&](uint64_t nRead, uint64_t nFrames)
    {
        reports.emplace_back(nRead, nFrames);
        return true;
    };
    std::string error;
    ASSERT_TRUE(ConvertToReceiverWav(Path("in.wav"), Path("out.wav"), &error, {}, record)) << error;
    ASSERT_GT(reports.size(), 10u);
    for (size_t n = 0; n < reports.size(); ++n)
    {
        // Progress is counted in frames of the input, 960000 here, not in the 160000 samples
        // written.
        EXPECT_EQ(reports[n].second, tone.size());
        if (n > 0)
        {
            EXPECT_GE(reports[n].first, reports[n - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, tone.size());

    // Told to stop at the third block: it stops there and leaves no output behind.
    int nCalls = 0;
    // The first two calls return true and the third false.
    EXPECT_FALSE(ConvertToReceiverWav(Path("in.wav"), Path("stopped.wav"), &error, {},
                                      [&](uint64_t, uint64_t) { return ++nCalls < 3; }));
    // Exactly three: after the refusal the callback is not called again.
    EXPECT_EQ(nCalls, 3);
    EXPECT_FALSE(std::filesystem::exists(Path("stopped.wav")));
}

} // namespace
