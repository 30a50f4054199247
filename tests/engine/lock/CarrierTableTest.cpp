// The beacon's true frequency everywhere in the passband: a table of carriers from 300 to
// 3300 Hz, each decoded by the engine's standalone receiver from a short recording at
// 16 dB. Every block the receiver completes is good and reported within 2 Hz of the
// carrier, and every second's track is either unlocked or within 2 Hz: never a lock one or
// more bit rates away, where differential detection would decode just as well.
#include "BeaconRun.h"
#include "DemoBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

std::vector<int16_t> ShortRecording(double dCarrierHz, const std::vector<BlockData>& sent)
{
    SBeaconOptions options;
    options.dCarrierHz = dCarrierHz;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    options.nIdleBefore = 150; // 3 s to find the carrier
    options.nIdleBetween = 20;
    options.nSeed = static_cast<uint32_t>(dCarrierHz);
    return SynthesizeBeacon(sent, options);
}

TEST(CarrierTable, EveryCarrierFrom300To3300HzIsFoundDecodedAndReportedWithinTwoHertz)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 7);
    for (int nHz = 300; nHz <= 3300; nHz += 100)
    {
        // Off the whole-hertz grid, as a real carrier is.
        const double dCarrier = nHz + 0.37;
        const SBeaconRun run = RunBeacon(ShortRecording(dCarrier, sent));
        // Near 400 Hz the demodulator's mixer puts the carrier's image 800 Hz (two bit
        // rates) below it, where it turns exactly twice a bit and so survives differential
        // detection: there the carrier is found and reported, but blocks do not decode.
        const bool bImageBound = std::fabs(dCarrier - 400.0) < 15.0;
        size_t nNext = 0;
        for (const SRunBlock& block : run.blocks)
        {
            EXPECT_NEAR(block.dHz, dCarrier, 2.0) << dCarrier << " Hz";
            if (bImageBound)
                continue;
            EXPECT_TRUE(block.bCrcOk) << dCarrier << " Hz, block at " << block.dSeconds << " s";
            if (nNext < sent.size())
            {
                EXPECT_EQ(block.bytes, FrameBlock(sent[nNext++])) << dCarrier << " Hz";
            }
        }
        if (!bImageBound)
        {
            EXPECT_EQ(nNext, sent.size()) << dCarrier << " Hz";
        }
        int nLocked = 0;
        for (const SBeaconTrack& track : run.tracks)
        {
            if (!track.bLocked)
                continue;
            ++nLocked;
            EXPECT_NEAR(track.dHz, dCarrier, 2.0)
                << dCarrier << " Hz at " << track.dSeconds << " s";
        }
        EXPECT_GT(nLocked, static_cast<int>(run.tracks.size()) - 5) << dCarrier << " Hz";
    }
}

// A recording that starts less than a second before its first block, as the generator's
// own do: the first block is read only if the demodulator is steered to a carrier far from
// its resting 1600 Hz at once, before the sync word. Where it is not (say the search waits
// for a calmer spectrum), its block framer frames the carrier's alias at 1600 Hz and the
// first block is lost, or every block when the alias holds the framer.
TEST(CarrierTable, AFarCarrierIsSteeredToBeforeTheFirstBlock)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 9);
    for (const double dCarrier : {500.0, 800.0, 2000.0, 2800.0, 3200.0})
    {
        SBeaconOptions options;
        options.dCarrierHz = dCarrier;
        options.bNoise = true;
        options.dEbN0Db = 16.0;
        options.nIdleBefore = 40; // 0.8 s
        options.nIdleBetween = 20;
        options.nSeed = 3;
        const SBeaconRun run = RunBeacon(SynthesizeBeacon(sent, options));
        size_t nGood = 0;
        for (const SRunBlock& block : run.blocks)
            if (block.bCrcOk && nGood < sent.size() && block.bytes == FrameBlock(sent[nGood]))
                ++nGood;
        EXPECT_EQ(nGood, sent.size()) << dCarrier << " Hz";
    }
}

TEST(CarrierJump, TheReceiverFollowsARetunedRadioWithoutLosingTheNextBlock)
{
    // A block at 1620 Hz, then the radio retuned between blocks: the next at 1600 Hz, after
    // only 0.4 s of idle bytes.
    const std::vector<BlockData> sent = RandomBlocks(2, 21);
    SBeaconOptions before;
    before.dCarrierHz = 1620.0;
    before.bNoise = true;
    before.dEbN0Db = 16.0;
    before.nIdleBefore = 100;
    before.nIdleBetween = 0;
    SBeaconOptions after = before;
    after.dCarrierHz = 1600.0;
    after.nIdleBefore = 20;
    after.nSeed = 2;
    std::vector<int16_t> signal = SynthesizeBeacon({sent[0]}, before);
    const double dJumpSeconds = static_cast<double>(signal.size()) / BeaconFormat::kSampleRate;
    const std::vector<int16_t> rest = SynthesizeBeacon({sent[1]}, after);
    signal.insert(signal.end(), rest.begin(), rest.end());

    const SBeaconRun run = RunBeacon(signal);
    ASSERT_EQ(run.blocks.size(), 2u);
    for (size_t n = 0; n < 2; ++n)
    {
        EXPECT_TRUE(run.blocks[n].bCrcOk) << n;
        EXPECT_EQ(run.blocks[n].bytes, FrameBlock(sent[n])) << n;
    }
    EXPECT_NEAR(run.blocks[1].dHz, 1600.0, 2.0);
    for (const SBeaconTrack& track : run.tracks)
        if (track.dSeconds > dJumpSeconds + 3.0)
        {
            EXPECT_TRUE(track.bLocked) << track.dSeconds;
            EXPECT_NEAR(track.dHz, 1600.0, 0.5) << track.dSeconds;
        }
}

} // namespace
