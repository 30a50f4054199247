// The headless receiver where a new user's input is not what it seems: options the input
// makes pointless, raw samples taken for what they are not, MP3 through a pipe.
#include "HeadlessReceiverFixture.h"
#include "SoundFileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

TEST_F(HeadlessReceiver, OptionsTheInputMakesPointlessAreSaidOnce)
{
    const std::vector<BlockData> sent = RandomBlocks(1, 50);
    const std::string mono = Recording(sent, "mono.wav");
    ASSERT_EQ(WriteSoundFile((m_dir / "stereo.wav").string(),
                             Interleave(Beacon(sent, 8000), Beacon(sent, 8000)), 8000, 2,
                             SF_FORMAT_WAV | SF_FORMAT_PCM_16),
              "");
    std::ofstream raw(m_dir / "in.raw", std::ios::binary);
    for (const int16_t nSample : m_samples)
        raw.write(reinterpret_cast<const char*>(&nSample), 2);
    raw.close();

    struct SCase
    {
        std::string args;
        std::string stdinFile;
        std::vector<std::string> notes; // each said exactly once
    };
    const SCase cases[] = {
        {"--channel left mono.wav", "", {"--channel has no effect: 'mono.wav' is mono"}},
        {"--rate 48000 mono.wav",
         "",
         {"--rate has no effect: 'mono.wav' gives its own rate in its header (8000 samples/s)"}},
        {"--format f32 --channel right mono.wav",
         "",
         {"--format has no effect: 'mono.wav' gives its own sample format in its header",
          "--channel has no effect: 'mono.wav' is mono"}},
        {"--rate 8000 -",
         "mono.wav",
         {"--rate has no effect: standard input gives its own rate in its header"}},
        {"--channel left -",
         "in.raw",
         {"--channel has no effect: raw input is read as one channel"}},
        // What the input uses is not remarked upon.
        {"--channel left stereo.wav", "", {}},
        {"--rate 8000 --format s16 -", "in.raw", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.args);
        const SRunResult result =
            Run(c.args, c.stdinFile.empty() ? "" : (m_dir / c.stdinFile).string());
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(JsonBlocks(result.out).size() + Count(result.out, "CRC OK"), 1u) << result.err;
        for (const std::string& note : c.notes)
            EXPECT_EQ(Count(result.err, note), 1u) << result.err;
        EXPECT_EQ(Count(result.err, "has no effect"), c.notes.size()) << result.err;
    }
}

TEST_F(HeadlessReceiver, VersionIsTheProjectsAndWinsOverTheRest)
{
    for (const char* pArgs : {"--version", "--json --version x.wav", "--bogus --version"})
    {
        const SRunResult result = Run(pArgs);
        EXPECT_EQ(result.nExit, 0) << pArgs;
        EXPECT_EQ(result.out, "quadrel-rx " QUADREL_VERSION "\n") << pArgs;
        EXPECT_TRUE(result.err.empty()) << pArgs;
    }
    EXPECT_NE(Run("--help").out.find("--version"), std::string::npos);
}

TEST_F(HeadlessReceiver, RawInputWithoutABlockHintsAtItsAssumedFormat)
{
    // A recording in a format the receiver does not know on standard input: the bytes
    // are read as raw samples, and say nothing.
    std::ofstream(m_dir / "notes.txt") << std::string(40000, 'x');
    struct SCase
    {
        std::string args;
        std::string hint;
    };
    const SCase cases[] = {
        {"-", "standard input was read as raw signed 16-bit mono samples at 8000 samples/s, as "
              "no recording's header was recognised. If they are something else, say so with "
              "--format (s16, f32) and --rate"},
        {"--format f32 --rate 44100 -",
         "standard input was read as raw 32-bit float mono samples at 44100 samples/s"},
    };
    for (const SCase& c : cases)
    {
        const SRunResult result = Run(c.args, (m_dir / "notes.txt").string());
        EXPECT_EQ(result.nExit, 0) << c.args;
        EXPECT_NE(result.err.find("No telemetry block found in standard input."), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.hint), std::string::npos) << c.args << ": " << result.err;
    }
    // A recording that holds no block gets no such hint: its header said what it is.
    const SRunResult recording = Run("-", Recording({}));
    EXPECT_EQ(recording.err.find("was read as raw"), std::string::npos) << recording.err;
    // Nor does raw input that gave blocks.
    std::ofstream raw(m_dir / "in.raw", std::ios::binary);
    Recording(RandomBlocks(1, 51));
    for (const int16_t nSample : m_samples)
        raw.write(reinterpret_cast<const char*>(&nSample), 2);
    raw.close();
    const SRunResult decoded = Run("-", (m_dir / "in.raw").string());
    EXPECT_NE(decoded.out.find("CRC OK"), std::string::npos) << decoded.err;
    EXPECT_EQ(decoded.err.find("was read as raw"), std::string::npos) << decoded.err;
}

TEST_F(HeadlessReceiver, Mp3IsReadFromAFileAndRefusedInWordsThroughAPipe)
{
    const std::vector<BlockData> sent = RandomBlocks(1, 52);
    const std::string error = WriteSoundFile((m_dir / "in.mp3").string(), Beacon(sent, 48000),
                                             48000, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    if (!error.empty())
        GTEST_SKIP() << "this libsndfile writes no MP3: " << error;
    // The same audio behind an ID3v2 tag, as most MP3 files carry one.
    const std::string mp3 = ReadFile(m_dir / "in.mp3");
    std::ofstream(m_dir / "tagged.mp3", std::ios::binary)
        << std::string("ID3\x04\x00\x00\x00\x00\x00\x0a", 10) << std::string(10, '\0') << mp3;

    for (const char* pFile : {"in.mp3", "tagged.mp3"})
    {
        SCOPED_TRACE(pFile);
        // From a file, named or redirected, libsndfile decodes it.
        const SRunResult file = RunShell("'" QUADREL_RX "' --json " + std::string(pFile) +
                                         " && '" QUADREL_RX "' --json - <" + pFile);
        EXPECT_EQ(file.nExit, 0) << file.err;
        EXPECT_EQ(JsonBlocks(file.out), Twice(Hexes(sent))) << file.err;

        // Through a pipe it cannot be: said so, with what to do instead.
        for (const std::string& input : {std::string("-"), std::string("/dev/stdin")})
        {
            const SRunResult piped =
                RunShell("cat " + std::string(pFile) + " | '" QUADREL_RX "' " + input);
            EXPECT_EQ(piped.nExit, 1) << input;
            EXPECT_NE(piped.err.find("holds MPEG audio (MP3), which can be read from a file but "
                                     "not through a pipe"),
                      std::string::npos)
                << input << ": " << piped.err;
            EXPECT_NE(piped.err.find("sox in.mp3 -t wav - | quadrel-rx -"), std::string::npos);
            EXPECT_TRUE(piped.out.empty());
        }
    }
}

} // namespace
