// The host's own decoders: a generated beacon fed pass by pass gives back its blocks, in
// order and with their CRC verdicts; a decoder leaves the engine's own state alone; NULL
// arguments are answered, not followed.
#include "BeaconSignal.h"
#include "quadrel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

BlockData MakeBlock(unsigned char type, int nSeed)
{
    BlockData data{};
    data[0] = type;
    for (size_t n = 1; n < data.size(); ++n)
        data[n] = static_cast<unsigned char>((n * 29 + static_cast<size_t>(nSeed) * 67) & 0xFF);
    return data;
}

struct SDecoded
{
    std::vector<std::vector<unsigned char>> blocks;
    std::vector<int> verdicts;
    int nLastState = -1;
};

SDecoded DecodeAll(const std::vector<int16_t>& samples, int nHz)
{
    SDecoded decoded;
    HDECODER hDecoder = fnCreateDecoder(nHz);
    EXPECT_NE(hDecoder, nullptr);
    std::vector<double> pass(RX_PASS_SAMPLES);
    for (size_t nStart = 0; nStart < samples.size(); nStart += RX_PASS_SAMPLES)
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
        int nBlocks = -1;
        decoded.nLastState = fnDecodePass(hDecoder, pass.data(), &nBlocks);
        EXPECT_TRUE(nBlocks == 0 || nBlocks == 1) << nBlocks;
        std::vector<unsigned char> block(RX_BLOCK_BYTES, 0xEE);
        const int nVerdict = fnGetDecodedBlock(hDecoder, block.data());
        if (nBlocks == 0)
        {
            EXPECT_EQ(nVerdict, -1);
            EXPECT_EQ(block[0], 0xEE); // untouched
            continue;
        }
        decoded.blocks.push_back(block);
        decoded.verdicts.push_back(nVerdict);
    }
    fnDestroyDecoder(hDecoder);
    return decoded;
}

TEST(Decoder, GivesBackTheBeaconsBlocksInOrder)
{
    const std::vector<BlockData> sent = {MakeBlock('A', 1), MakeBlock('X', 2), MakeBlock('K', 3)};
    SBeaconOptions options;
    options.dCarrierHz = 1680.0;
    options.nIdleBefore = 40;
    options.nIdleBetween = 10;
    const int nEngineHz = fnGetRXFrequency();

    const SDecoded decoded = DecodeAll(SynthesizeBeacon(sent, options), 0);
    ASSERT_EQ(decoded.blocks.size(), sent.size());
    for (size_t n = 0; n < sent.size(); ++n)
    {
        EXPECT_EQ(decoded.verdicts[n], 1) << n;
        EXPECT_EQ(std::memcmp(decoded.blocks[n].data(), sent[n].data(), sent[n].size()), 0) << n;
    }
    // The engine's own receiver was not touched.
    EXPECT_EQ(fnGetRXFrequency(), nEngineHz);
}

TEST(Decoder, TunesAsTheEngineClampsAndFollowsTheCarrier)
{
    HDECODER hDecoder = fnCreateDecoder(50);
    ASSERT_NE(hDecoder, nullptr);
    EXPECT_EQ(fnGetDecoderFrequency(hDecoder), 200);
    fnDestroyDecoder(hDecoder);
    hDecoder = fnCreateDecoder(0);
    EXPECT_EQ(fnGetDecoderFrequency(hDecoder), 1600);
    fnDestroyDecoder(hDecoder);

    // A beacon 120 Hz above the resting frequency is found and tracked.
    SBeaconOptions options;
    options.dCarrierHz = 1720.0;
    options.nIdleBefore = 200;
    const std::vector<int16_t> samples = SynthesizeBeacon({}, options);
    hDecoder = fnCreateDecoder(0);
    std::vector<double> pass(RX_PASS_SAMPLES);
    for (size_t nStart = 0; nStart + RX_PASS_SAMPLES <= samples.size(); nStart += RX_PASS_SAMPLES)
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = samples[nStart + n];
        fnDecodePass(hDecoder, pass.data(), nullptr);
    }
    EXPECT_NEAR(fnGetDecoderFrequency(hDecoder), 1720, 10);
    fnDestroyDecoder(hDecoder);
}

TEST(Decoder, NullArgumentsAreAnswered)
{
    std::vector<double> pass(RX_PASS_SAMPLES, 0.0);
    int nBlocks = 7;
    EXPECT_EQ(fnDecodePass(nullptr, pass.data(), &nBlocks), -1);
    EXPECT_EQ(nBlocks, 0);
    HDECODER hDecoder = fnCreateDecoder(1600);
    EXPECT_EQ(fnDecodePass(hDecoder, nullptr, nullptr), -1);
    EXPECT_EQ(fnGetDecodedBlock(hDecoder, nullptr), -1);
    EXPECT_EQ(fnGetDecodedBlock(nullptr, nullptr), -1);
    EXPECT_EQ(fnGetDecoderFrequency(nullptr), 0);
    fnDestroyDecoder(hDecoder);
    fnDestroyDecoder(nullptr);
}

} // namespace
