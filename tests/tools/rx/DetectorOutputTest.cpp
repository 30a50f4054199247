#include "HeadlessReceiverFixture.h"

#include <algorithm>
#include <set>

namespace
{

// A recording of the blocks through a few hertz of offset, oscillator phase noise and, when
// dEbN0Db is finite, white noise; one second of idle bytes before the first block.
std::string ImpairedRecording(const fs::path& dir, const std::vector<BlockData>& blocks,
                              double dEbN0Db, uint32_t nSeed)
{
    SBeaconOptions options;
    options.dCarrierOffsetHz = 3.0;
    options.dPhaseNoiseDeg = 3.0;
    options.nIdleBefore = 60;
    options.bNoise = dEbN0Db < 100.0;
    options.dEbN0Db = dEbN0Db;
    options.nSeed = nSeed;
    const std::string path = (dir / "impaired.wav").string();
    std::string error;
    EXPECT_TRUE(WriteWavFile(path, SynthesizeBeacon(blocks, options), 8000, &error)) << error;
    return path;
}

// How many of the sent blocks the JSON lines carry intact, each counted once.
size_t IntactBlocks(const std::string& out, const std::vector<BlockData>& sent)
{
    const std::vector<std::string> expected = Hexes(sent);
    std::set<std::string> found;
    for (const std::string& hex : JsonBlocks(out))
        if (std::find(expected.begin(), expected.end(), hex) != expected.end())
            found.insert(hex);
    return found.size();
}

} // namespace

TEST_F(HeadlessReceiver, CoherentDetectorDecodesBlocksTheDifferentialOneLoses)
{
    // At 9.5 dB the differential detector loses nearly every block of 514 bytes, the
    // coherent one keeps most: with 16 blocks the difference is far beyond chance.
    const std::vector<BlockData> sent = RandomBlocks(16, 2207);
    const std::string wav = ImpairedRecording(m_dir.Path(), sent, 9.5, 31);

    const SRunResult differential = Run("--json --detector differential '" + wav + "'");
    const SRunResult coherent = Run("--json '" + wav + "'");
    ASSERT_EQ(differential.nExit, 0) << differential.err;
    ASSERT_EQ(coherent.nExit, 0) << coherent.err;
    const size_t nDifferential = IntactBlocks(differential.out, sent);
    const size_t nCoherent = IntactBlocks(coherent.out, sent);
    EXPECT_GE(nCoherent, sent.size() / 2) << nDifferential;
    EXPECT_GE(nCoherent, nDifferential + 6) << nDifferential << " against " << nCoherent;
    // Each block is posted once, good or bad.
    EXPECT_LE(JsonBlocks(coherent.out).size(), sent.size());
}

TEST_F(HeadlessReceiver, StrongRecordingGivesEveryBlockOnceWithEitherDetector)
{
    const std::vector<BlockData> sent = RandomBlocks(10, 2208);
    const std::string wav = ImpairedRecording(m_dir.Path(), sent, 100.0, 1);

    // Stamped from a fixed start, so that the two runs' lines can be compared whole.
    const std::string args = "--json --start-time 2026-12-17T02:00:00Z ";
    const SRunResult coherent = Run(args + "'" + wav + "'");
    ASSERT_EQ(coherent.nExit, 0) << coherent.err;
    EXPECT_EQ(JsonBlocks(coherent.out), Hexes(sent));
    EXPECT_NE(coherent.err.find("10 block(s), 10 with a good CRC"), std::string::npos)
        << coherent.err;
    // Where both paths decode every block, the coherent one changes nothing.
    EXPECT_EQ(Run(args + "--detector differential '" + wav + "'").out, coherent.out);
}
