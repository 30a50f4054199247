// Compressed recordings that are damaged or cut short: the receiver reads past the damage
// where the file allows, says where it was, and sums the run up as always.
#include "HeadlessReceiverFixture.h"
#include "SoundFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class DamagedRecording : public HeadlessReceiver
{
protected:
    // Four blocks, 3 Hz off, as a recording in the given libsndfile format.
    std::string Compressed(const char* pszName, int nFormat)
    {
        m_sent = RandomBlocks(4, 77);
        const fs::path path = m_dir / pszName;
        EXPECT_EQ(WriteSoundFile(path.string(), Beacon(m_sent, 8000), 8000, 1, nFormat), "");
        return path.string();
    }

    // One byte of the file at nPermille of its length turned over.
    static void FlipByteAt(const std::string& path, int nPermille)
    {
        std::string bytes = ReadFile(path);
        bytes[bytes.size() * static_cast<size_t>(nPermille) / 1000] ^= 0x5A;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    }

    // The recording with one byte at 55 % of it turned over, decoded; m_dSeconds its length.
    SRunResult RunDamaged(const std::string& path)
    {
        m_dSeconds = static_cast<double>(Beacon(m_sent, 8000).size()) / 8000.0;
        FlipByteAt(path, 550);
        const SRunResult result = Run("--json '" + path + "'");
        EXPECT_EQ(result.nExit, 0) << result.err;
        return result;
    }

    // Seconds of audio of the place said in "is damaged at|near 12.345 s".
    static double DamageSeconds(const std::string& err)
    {
        const size_t nAt = err.find(" is damaged ");
        if (nAt == std::string::npos)
            return -1.0;
        const size_t nNumber = err.find_first_of("0123456789", nAt);
        return std::atof(err.c_str() + nNumber);
    }

    std::vector<BlockData> m_sent;
    double m_dSeconds = 0.0;
};

TEST_F(DamagedRecording, FlacIsReadPastTheDamageWhichIsSaidWithItsTime)
{
    const std::string flac = Compressed("pass.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const SRunResult result = RunDamaged(flac);
    // The blocks far from the damage, the last ones among them.
    const std::vector<std::string> blocks = JsonBlocks(result.out);
    const std::vector<std::string> sent = Hexes(m_sent);
    EXPECT_GE(blocks.size(), 3u) << result.err;
    EXPECT_EQ(blocks.back(), sent.back()) << result.err;
    EXPECT_TRUE(std::find(blocks.begin(), blocks.end(), sent.front()) != blocks.end());
    // Where: about where the byte lies, said once, with what was read as silence.
    EXPECT_NEAR(DamageSeconds(result.err), 0.55 * m_dSeconds, 0.1 * m_dSeconds) << result.err;
    EXPECT_NE(result.err.find("samples from there are read as silence"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 damaged place(s) in '" + flac + "'"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(std::to_string(blocks.size()) + " block(s)"), std::string::npos)
        << result.err;
    // Later blocks keep their times: the damage is silence of its own length.
    const SRunResult whole =
        Run("--json '" + Compressed("whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16) + "'");
    const std::vector<std::string> wholeLines = Lines(whole.out);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(wholeLines.empty());
    const auto offset = [](const std::string& line)
    { return std::atof(line.c_str() + line.find("\"offset_s\":") + 11); };
    EXPECT_NEAR(offset(lines.back()), offset(wholeLines.back()), 0.3);
}

TEST_F(DamagedRecording, FlacThroughAPipeEndsAtTheDamageAndIsSummedUp)
{
    const std::string flac = Compressed("pass.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    FlipByteAt(flac, 550);
    const SRunResult result = RunShell("cat '" + flac + "' | '" QUADREL_RX "' --json -");
    EXPECT_EQ(result.nExit, 0) << result.err;
    EXPECT_GE(JsonBlocks(result.out).size(), 1u) << result.err;
    EXPECT_GT(DamageSeconds(result.err), 0.0) << result.err;
    EXPECT_NE(result.err.find("standard input ended early"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("block(s),"), std::string::npos) << result.err;
}

TEST_F(DamagedRecording, OggCutInHalfSaysItEndedEarly)
{
    const std::string ogg = Compressed("pass.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const std::string bytes = ReadFile(ogg);
    std::ofstream(ogg, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size() / 2));
    const SRunResult result = Run("--json '" + ogg + "'");
    EXPECT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(JsonBlocks(result.out).front(), Hexes(m_sent).front()) << result.err;
    EXPECT_NE(result.err.find("'" + ogg + "' ended early, after "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("block(s),"), std::string::npos) << result.err;
    // A whole one says nothing of the kind.
    const SRunResult whole =
        Run("--json '" + Compressed("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS) + "'");
    EXPECT_EQ(whole.err.find("ended early"), std::string::npos) << whole.err;
    EXPECT_EQ(whole.err.find("damaged"), std::string::npos) << whole.err;
    EXPECT_EQ(JsonBlocks(whole.out), Hexes(m_sent)) << whole.err;
}

TEST_F(DamagedRecording, OggWithADamagedPageSaysWhereAndHowMuchWasLeftOut)
{
    const SRunResult result = RunDamaged(Compressed("pass.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    EXPECT_EQ(JsonBlocks(result.out).front(), Hexes(m_sent).front()) << result.err;
    EXPECT_NEAR(DamageSeconds(result.err), 0.55 * m_dSeconds, 0.1 * m_dSeconds) << result.err;
    EXPECT_NE(result.err.find("fewer, so what came after the damage is stamped that much early"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("block(s),"), std::string::npos) << result.err;
}

} // namespace
