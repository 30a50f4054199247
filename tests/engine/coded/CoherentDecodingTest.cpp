// Coherent detection of coded frames at symbol level: a carrier with a frequency offset,
// drift and oscillator phase noise, differentially modulated by the channel bits, in
// complex white noise. Below the differential detector's threshold the coherent symbols
// decode where the differential ones cannot, and the iterations decode where one pass
// cannot.
#include "CarrierSymbolChannel.h"
#include "CodedTestSupport.h"
#include "coded/CodedFrameDecoder.h"
#include "coded/CodedFrameReceiver.h"
#include "coded/DifferentialSiso.h"
#include "coded/IterativeFrameDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

using namespace codedtest;

namespace
{

std::vector<SCodedFrame> Receive(const CCarrierSymbolChannel& channel, int nDetector)
{
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    receiver->SetDetector(nDetector);
    const std::vector<double> soft = channel.DifferentialSoft();
    std::vector<double> i, q;
    for (const std::complex<double>& z : channel.Outputs())
    {
        i.push_back(z.real());
        q.push_back(z.imag());
    }
    std::vector<SCodedFrame> frames;
    constexpr int kChunk = 331; // about one pass of bits
    for (size_t nAt = 0; nAt < soft.size(); nAt += kChunk)
    {
        const int nCount = static_cast<int>(std::min<size_t>(kChunk, soft.size() - nAt));
        receiver->Push(soft.data() + nAt, i.data() + nAt, q.data() + nAt, nCount);
    }
    receiver->Flush();
    SCodedFrame frame;
    while (receiver->PopFrame(&frame))
        frames.push_back(frame);
    return frames;
}

struct SReceiveCase
{
    double dEsN0Db;
    double dPhaseNoiseDeg;
    uint32_t nSeed;
    bool bDifferentialDecodes; // at this SNR
    int nCoherentDetector;     // the detector credited in coherent mode
};

class CoherentFrameReception : public testing::TestWithParam<SReceiveCase>
{
};

// A frame after a lead-in of random bits, as the beacon sends them: coherent mode takes
// it from whichever detector decodes, and says which; differential mode is the old
// receiver.
TEST_P(CoherentFrameReception, DecodedByTheDetectorThatCan)
{
    const SReceiveCase& test = GetParam();
    SCarrierSymbolOptions carrier;
    carrier.dEsN0Db = test.dEsN0Db;
    carrier.dPhaseNoiseDeg = test.dPhaseNoiseDeg;
    carrier.nSeed = test.nSeed;
    CCarrierSymbolChannel channel(carrier);
    const CodedPayload payload = RandomPayload(test.nSeed);
    channel.SendRandom(2000);
    const CodedFrameSymbols symbols = EncodeCodedFrame(payload);
    channel.Send(symbols.data(), symbols.size());
    channel.SendRandom(300);

    auto decoded = [&](const std::vector<SCodedFrame>& frames, int* pnDetector)
    {
        for (const SCodedFrame& frame : frames)
            if (frame.bOk && frame.payload == payload && frame.nStart == 2000)
            {
                *pnDetector = frame.nDetector;
                return true;
            }
        return false;
    };
    int nDetector = -1;
    EXPECT_EQ(decoded(Receive(channel, RX_DETECTOR_DIFFERENTIAL), &nDetector),
              test.bDifferentialDecodes);
    if (test.bDifferentialDecodes)
    {
        EXPECT_EQ(nDetector, RX_DETECTOR_DIFFERENTIAL);
    }
    nDetector = -1;
    EXPECT_TRUE(decoded(Receive(channel, RX_DETECTOR_COHERENT), &nDetector));
    EXPECT_EQ(nDetector, test.nCoherentDetector);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoherentFrameReception,
                         testing::Values(SReceiveCase{6.0, 3.0, 1, true, RX_DETECTOR_DIFFERENTIAL},
                                         SReceiveCase{0.5, 3.0, 2, false, RX_DETECTOR_COHERENT},
                                         SReceiveCase{0.5, 3.0, 3, false, RX_DETECTOR_COHERENT},
                                         SReceiveCase{0.5, 0.0, 4, false, RX_DETECTOR_COHERENT}));

// The differential detector is the receiver as it was: given the complex outputs as well,
// it finds, decodes and reports every frame exactly as a receiver given the soft values
// alone (which has nothing to track), at an SNR where the coherent detector decodes
// frames that it does not.
TEST(CoherentFrameReception, DifferentialModeIsTheReceiverAsItWas)
{
    SCarrierSymbolOptions carrier;
    carrier.dEsN0Db = 1.0;
    carrier.nSeed = 21;
    CCarrierSymbolChannel channel(carrier);
    channel.SendRandom(1500);
    for (uint32_t n = 0; n < 4; ++n)
    {
        const CodedFrameSymbols symbols = EncodeCodedFrame(RandomPayload(100 + n));
        channel.Send(symbols.data(), symbols.size());
        channel.SendRandom(900);
    }
    const std::vector<SCodedFrame> differential = Receive(channel, RX_DETECTOR_DIFFERENTIAL);

    auto softOnly = std::make_unique<CCodedFrameReceiver>();
    const std::vector<double> soft = channel.DifferentialSoft();
    std::vector<SCodedFrame> reference;
    SCodedFrame frame;
    for (size_t nAt = 0; nAt < soft.size(); nAt += 331)
    {
        softOnly->Push(soft.data() + nAt,
                       static_cast<int>(std::min<size_t>(331, soft.size() - nAt)));
        while (softOnly->PopFrame(&frame))
            reference.push_back(frame);
    }
    softOnly->Flush();
    while (softOnly->PopFrame(&frame))
        reference.push_back(frame);

    ASSERT_EQ(differential.size(), reference.size());
    for (size_t n = 0; n < reference.size(); ++n)
    {
        EXPECT_EQ(differential[n].payload, reference[n].payload) << n;
        EXPECT_EQ(differential[n].status, reference[n].status) << n;
        EXPECT_EQ(differential[n].corrected, reference[n].corrected) << n;
        EXPECT_EQ(differential[n].bOk, reference[n].bOk) << n;
        EXPECT_EQ(differential[n].nStart, reference[n].nStart) << n;
        EXPECT_EQ(differential[n].dSyncScore, reference[n].dSyncScore) << n;
        EXPECT_EQ(differential[n].nDetector, RX_DETECTOR_DIFFERENTIAL) << n;
    }
    auto good = [](const std::vector<SCodedFrame>& frames) {
        return std::count_if(frames.begin(), frames.end(),
                             [](const SCodedFrame& f) { return f.bOk; });
    };
    EXPECT_GT(good(Receive(channel, RX_DETECTOR_COHERENT)), good(differential));
}

// Noise alone, a minute of it: the sync search on both detectors' soft bits declares no
// frame, so the coherent one adds no decoding attempts where there is no beacon.
TEST(CoherentFrameReception, NoFrameInNoise)
{
    SCarrierSymbolOptions carrier;
    carrier.dEsN0Db = -60.0; // the carrier far below the noise
    carrier.nSeed = 9;
    CCarrierSymbolChannel channel(carrier);
    channel.SendRandom(24000);
    EXPECT_TRUE(Receive(channel, RX_DETECTOR_COHERENT).empty());
}

// Coherent symbol LLRs with the carrier's phase known, 1.4 dB below where soft
// differential decoding in one pass works: one iteration is that pass and fails as well,
// 16 iterations decode every one of eight frames (exact extrinsic exchange needs 3 to 12
// here; a wrong sign in one extrinsic term leaves half of them undecoded).
TEST(IterativeFrameDecoding, DecodesWhereOnePassCannot)
{
    for (uint32_t nSeed = 11; nSeed <= 18; ++nSeed)
    {
        const double dEsN0Db = -0.8;
        const double dSigma = std::sqrt(0.5 * std::pow(10.0, -dEsN0Db / 10.0));
        std::mt19937 engine(nSeed);
        std::normal_distribution<double> gauss(0.0, dSigma);
        const CodedPayload payload = RandomPayload(nSeed);
        const CodedFrameSymbols symbols = EncodeCodedFrame(payload);
        // LLR 2 y / sigma^2 of each symbol, the one before the frame +1.
        std::vector<double> channel(kCodedFrameSymbols + 1);
        int nPhase = 0;
        channel[0] = 2.0 * (1.0 + gauss(engine)) / (dSigma * dSigma);
        for (int t = 0; t < kCodedFrameSymbols; ++t)
        {
            nPhase ^= symbols[t];
            channel[t + 1] = 2.0 * ((nPhase ? -1.0 : 1.0) + gauss(engine)) / (dSigma * dSigma);
        }

        std::vector<double> soft(kCodedFrameSymbols);
        SoftDifferentialDecode(channel.data(), kCodedFrameSymbols, soft.data());
        auto onePass = std::make_unique<CCodedFrameDecoder>();
        SCodedFrame frame;
        EXPECT_FALSE(onePass->Decode(soft.data(), &frame)) << nSeed;

        auto iterative = std::make_unique<CIterativeFrameDecoder>();
        int nIterations = 0;
        EXPECT_FALSE(iterative->Decode(channel.data(), &frame, 1, &nIterations)) << nSeed;
        EXPECT_EQ(nIterations, 1);
        ASSERT_TRUE(iterative->Decode(channel.data(), &frame, 16, &nIterations)) << nSeed;
        EXPECT_GT(nIterations, 1);
        EXPECT_EQ(frame.payload, payload);
    }
}

} // namespace
