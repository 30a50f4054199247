#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace
{

struct SCodedCase
{
    const char* pszName;
    int nBlocks;
    int nFrames;
    bool bImpaired;        // noise, drift, clock error and SSB passband
    double dEsN0Db = 16.0; // the noise when impaired, per channel symbol
    uint32_t nSeed = 5;
    int nDetector = RX_DETECTOR_DIFFERENTIAL;
    int nIdleBefore = 40; // bytes before the first block or frame
    double dPhaseNoiseDeg = 0.0;
    double dCarrierHz = BeaconFormat::kRestingFrequencyHz;
    double dLeadSeconds = 0.0;
};

std::ostream& operator<<(std::ostream& out, const SCodedCase& c)
{
    return out << c.pszName;
}

struct SReceived
{
    std::vector<std::vector<unsigned char>> blocks; // good blocks' data bytes
    std::vector<SCodedFrame> frames;
    std::vector<unsigned int> order; // the messages for blocks and frames as posted
};

// Runs the recording through the receive path as the file decoders do, reading every
// block and frame as its message arrives.
SReceived Receive(const std::vector<int16_t>& samples, int nDetector)
{
    SReceived received;
    CStandaloneReceiver receiver;
    receiver.Demodulator().SetDetector(nDetector);
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd, BeaconFormat::kRestingFrequencyHz);
    std::vector<double> pass(kPassSamples);
    for (size_t nAt = 0; nAt < samples.size(); nAt += kPassSamples)
    {
        std::fill(pass.begin(), pass.end(), 0.0);
        for (size_t n = 0; n < kPassSamples && nAt + n < samples.size(); ++n)
            pass[n] = samples[nAt + n];
        receiver.Pass(pass.data(), nullptr);
        const SPassResult& result = receiver.LastPass();
        int nFrame = 0;
        MSG msg{};
        while (PeekMessageA(&msg, hWnd))
        {
            if (msg.message == WM_RX_BLOCK)
            {
                received.order.push_back(msg.message);
                EXPECT_EQ(result.nBlocks, 1);
                const SCompletedBlock& block = result.blocks[0];
                if (block.nCrcOk)
                    received.blocks.emplace_back(block.bytes, block.bytes + RX_BLOCK_DATA_BYTES);
            }
            else if (msg.message == WM_RX_CODED_FRAME)
            {
                received.order.push_back(msg.message);
                EXPECT_LT(nFrame, result.nCodedFrames);
                if (nFrame < result.nCodedFrames)
                {
                    EXPECT_EQ(msg.wParam, result.codedFrames[nFrame].bOk ? 1u : 0u);
                    received.frames.push_back(result.codedFrames[nFrame++]);
                }
            }
        }
    }
    UnregisterMessageWindow(hWnd);
    return received;
}

class CodedFramesInThePass : public ::testing::TestWithParam<SCodedCase>
{
};

TEST_P(CodedFramesInThePass, EveryFrameAndBlockComesOutInOrder)
{
    const SCodedCase& c = GetParam();
    const std::vector<BlockData> blocks = RandomBlocks(c.nBlocks, 11);
    const std::vector<CodedPayload> payloads = RandomPayloads(c.nFrames, 12);
    SBeaconOptions options;
    options.nSeed = c.nSeed;
    options.nIdleBefore = c.nIdleBefore;
    if (c.bImpaired)
    {
        options.bNoise = true;
        options.dEbN0Db = c.dEsN0Db;
        options.dDriftHzPerSec = 0.2;
        options.dClockErrorPpm = 30.0;
        options.bSsbPassband = true;
        options.dPhaseNoiseDeg = c.dPhaseNoiseDeg;
    }
    options.dCarrierHz = c.dCarrierHz;
    options.dLeadSeconds = c.dLeadSeconds;
    const SReceived received =
        Receive(SynthesizeBits(TransmissionBits(blocks, payloads, options), options), c.nDetector);

    // Every frame decodes (the sync score is positive only when the pass hands the soft
    // bits on with the sign the frames are sent with).
    std::vector<SCodedFrame> good;
    for (const SCodedFrame& frame : received.frames)
        if (frame.bOk)
            good.push_back(frame);
    ASSERT_EQ(good.size(), payloads.size());
    for (size_t n = 0; n < good.size(); ++n)
    {
        EXPECT_EQ(good[n].payload, payloads[n]) << "frame " << n;
        if (!c.bImpaired)
        {
            EXPECT_EQ(good[n].TotalCorrected(), 0) << "frame " << n;
        }
    }
    ASSERT_EQ(received.blocks.size(), blocks.size());
    for (size_t n = 0; n < blocks.size(); ++n)
        EXPECT_TRUE(std::equal(blocks[n].begin(), blocks[n].end(), received.blocks[n].begin()))
            << "block " << n;
    // The beacon sends block, frame, block, ...: the messages come in that order.
    if (c.nBlocks > 0 && c.nFrames > 0)
    {
        ASSERT_EQ(received.order.size(), blocks.size() + good.size());
        for (size_t n = 0; n < received.order.size(); ++n)
            EXPECT_EQ(received.order[n], n % 2 ? WM_RX_CODED_FRAME : WM_RX_BLOCK) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, CodedFramesInThePass,
    ::testing::Values(SCodedCase{"CodedOnlyClean", 0, 3, false},
                      SCodedCase{"BeaconClean", 3, 3, false},
                      SCodedCase{"BeaconImpaired", 3, 3, true},
                      SCodedCase{"BlocksOnly", 3, 0, true},
                      // Near the decoding threshold: every frame
                      // needs the matched half-bit integrals.
                      SCodedCase{"CodedOnlyWeak", 0, 8, true, 3.0},
                      // The search's first centres of a weak carrier
                      // lie tens of hertz off it or on noise far
                      // away: steering there loses the first frame.
                      SCodedCase{"FirstFrameOfAWeakCarrier", 0, 2, true, 6.5, 28},
                      // Below the differential detector's threshold, no
                      // idle byte comes through to show the framer
                      // where bits end: the coherent detector's
                      // frames must be read where the power says
                      // (after 5 s of idle bytes, as a receiver that has
                      // listened for a while).
                      SCodedCase{"CoherentWhereNoIdleByteComesThrough", 0, 3, true, 0.5, 3,
                                 RX_DETECTOR_COHERENT, 250, 3.0},
                      // A beacon 100 Hz from where the receiver rests, after a second
                      // of noise: the carrier locks after the first frame has begun.
                      SCodedCase{"FirstFrameFarFromRest", 0, 2, true, 3.0, 3, RX_DETECTOR_COHERENT,
                                 40, 3.0, 1500.0, 1.0},
                      SCodedCase{"FirstBlockAndFrameFarFromRest", 2, 2, true, 12.0, 4,
                                 RX_DETECTOR_COHERENT, 40, 3.0, 1720.0, 1.0},
                      // Seconds of noise before the carrier, near the coherent
                      // detector's threshold: its loops must not take the noise
                      // for the carrier.
                      SCodedCase{"FirstFrameAfterSecondsOfNoise", 0, 2, true, 2.0, 1,
                                 RX_DETECTOR_COHERENT, 40, 3.0, 1500.0, 3.0}),
    [](const ::testing::TestParamInfo<SCodedCase>& info) { return info.param.pszName; });

} // namespace
