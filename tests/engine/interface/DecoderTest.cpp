// The host's own decoders: a generated beacon fed pass by pass gives back its blocks and
// coded frames, in order, with their verdicts, the time each ended (also when found late by
// looking back, or only at the end of the input) and the beacon's figures; its settings and
// its track; a decoder leaves the engine's own state alone; NULL arguments and records too
// small are answered, not followed.
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "quadrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

constexpr double kPassSeconds = RX_PASS_SAMPLES / 8000.0;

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

// A whole input through a decoder as a host runs it: passes with their reports and each
// new second of the track, then the flush.
struct SRun
{
    std::vector<RX_REPORT> passReports;  // reported by the passes
    std::vector<RX_REPORT> flushReports; // reported at the end of the input
    std::vector<RX_BEACON_TRACK> seconds;
    int nPasses = 0;
};

void ReadReports(HDECODER hDecoder, std::vector<RX_REPORT>* pReports)
{
    RX_REPORT report;
    report.nSize = sizeof(report);
    for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
        pReports->push_back(report);
}

SRun DecodeRun(const std::vector<int16_t>& samples, int nHz,
               const std::function<void(HDECODER)>& setUp = {})
{
    SRun run;
    HDECODER hDecoder = fnCreateDecoder(nHz);
    EXPECT_NE(hDecoder, nullptr);
    if (setUp)
        setUp(hDecoder);
    std::vector<double> pass(RX_PASS_SAMPLES);
    RX_DECODER_TRACK track;
    track.nSize = sizeof(track);
    for (size_t nStart = 0; nStart < samples.size(); nStart += RX_PASS_SAMPLES)
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
        fnDecodePass(hDecoder, pass.data(), nullptr);
        ++run.nPasses;
        ReadReports(hDecoder, &run.passReports);
        if (fnGetDecoderTrack(hDecoder, &track) == 1 &&
            (run.seconds.empty() || track.track.dSeconds > run.seconds.back().dSeconds))
            run.seconds.push_back(track.track);
    }
    while (fnFlushDecoder(hDecoder) > 0)
        ReadReports(hDecoder, &run.flushReports);
    fnDestroyDecoder(hDecoder);
    return run;
}

std::vector<RX_REPORT> AllReports(const SRun& run)
{
    std::vector<RX_REPORT> all = run.passReports;
    all.insert(all.end(), run.flushReports.begin(), run.flushReports.end());
    return all;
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

// Blocks and a coded frame between them, in the order they ended, each with its bytes and
// verdict, the end of the audio it ended in, and the beacon's frequency and Eb/N0.
TEST(Decoder, ReportsBlocksAndCodedFramesWithTheirTimesAndTheBeaconsFigures)
{
    const std::vector<BlockData> blocks = RandomBlocks(2, 71);
    const std::vector<CodedPayload> payloads = RandomPayloads(1, 72);
    SBeaconOptions options;
    options.dCarrierHz = 1700.0;
    options.bNoise = true;
    options.dEbN0Db = 14.0;
    options.nSeed = 73;
    options.nIdleBetween = 30;
    const std::vector<int16_t> samples =
        SynthesizeBits(TransmissionBits(blocks, payloads, options), options);
    const SRun run =
        DecodeRun(samples, 1700,
                  [](HDECODER hDecoder) { fnSetDecoderDetector(hDecoder, RX_DETECTOR_COHERENT); });

    const std::vector<RX_REPORT> reports = AllReports(run);
    ASSERT_EQ(reports.size(), 3u);
    const int kinds[] = {RX_REPORT_BLOCK, RX_REPORT_CODED_FRAME, RX_REPORT_BLOCK};
    // Where each ends: the idle bytes after it come after its end.
    const double dIdleAfter = options.nIdleBetween * 8.0 / BeaconFormat::kBitRate;
    const double ends[] = {
        SecondsForBits(TransmissionBitCount(1, 0, options), options) - dIdleAfter,
        SecondsForBits(TransmissionBitCount(1, 1, options), options) - dIdleAfter,
        SecondsForBits(TransmissionBitCount(2, 1, options), options) - dIdleAfter};
    for (size_t n = 0; n < reports.size(); ++n)
    {
        const RX_REPORT& report = reports[n];
        SCOPED_TRACE(n);
        ASSERT_EQ(report.nKind, kinds[n]);
        EXPECT_EQ(report.bGood, 1);
        if (report.nKind == RX_REPORT_BLOCK)
        {
            const FramedBlock framed = FrameBlock(blocks[n / 2]);
            EXPECT_EQ(report.nBytes, RX_BLOCK_BYTES);
            EXPECT_TRUE(std::equal(framed.begin(), framed.end(), report.bytes));
            EXPECT_EQ(report.nRepairedBits, 0);
            EXPECT_EQ(report.nDetector, -1);
        }
        else
        {
            EXPECT_EQ(report.nBytes, RX_CODED_FRAME_BYTES);
            EXPECT_TRUE(std::equal(payloads[0].begin(), payloads[0].end(), report.bytes));
            EXPECT_GE(report.nCorrected[0], 0);
            EXPECT_GE(report.nCorrected[1], 0);
            EXPECT_TRUE(report.nDetector == RX_DETECTOR_DIFFERENTIAL ||
                        report.nDetector == RX_DETECTOR_COHERENT);
        }
        // Within the pass it ended in; a frame once its search has seen the 40 symbols
        // after it.
        const double dFound = report.nKind == RX_REPORT_CODED_FRAME ? 0.1 : 0.0;
        EXPECT_GE(report.dSeconds, ends[n] + dFound - 0.05);
        EXPECT_LE(report.dSeconds, ends[n] + dFound + kPassSeconds + 0.05);
        EXPECT_NEAR(report.dFrequencyHz, 1700.0, 1.0);
        EXPECT_GT(report.dEbN0Db, 8.0);
        EXPECT_LT(report.dEbN0Db, 20.0);
    }
}

// A host that keeps the decoder tuned where the beacon is not, and lets go once the first
// block has gone by: the lock comes only then, the decoder finds that block by
// demodulating its kept passes again and reports it late with its age, so that the host
// dates it where it ended, not where it was found.
TEST(Decoder, AFirstBlockFoundLateIsDatedWhereItEnded)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 41);
    SBeaconOptions options;
    options.dCarrierHz = 2500;
    options.nIdleBefore = 16;
    options.nIdleBetween = 20;
    const std::vector<int16_t> samples = SynthesizeBeacon(sent, options);
    const double dFirstEnd = SecondsForBits(BeaconBitCount(1, options), options) -
                             options.nIdleBetween * 8.0 / BeaconFormat::kBitRate;
    const int nLetGoPass = static_cast<int>((dFirstEnd + 1.0) / kPassSeconds);

    HDECODER hDecoder = fnCreateDecoder(1000);
    std::vector<double> pass(RX_PASS_SAMPLES);
    std::vector<RX_REPORT> reports;
    int nPasses = 0;
    for (size_t nStart = 0; nStart < samples.size(); nStart += RX_PASS_SAMPLES, ++nPasses)
    {
        fnSetDecoderFrequency(hDecoder, nPasses < nLetGoPass ? 1000 : 0);
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
        fnDecodePass(hDecoder, pass.data(), nullptr);
        ReadReports(hDecoder, &reports);
    }
    while (fnFlushDecoder(hDecoder) > 0)
        ReadReports(hDecoder, &reports);
    fnDestroyDecoder(hDecoder);

    ASSERT_EQ(reports.size(), 2u);
    const RX_REPORT& first = reports[0];
    EXPECT_TRUE(std::equal(first.bytes, first.bytes + RX_BLOCK_BYTES, FrameBlock(sent[0]).begin()));
    EXPECT_GT(first.nPassesAgo, 0);
    EXPECT_GE(first.dSeconds, dFirstEnd - 0.05);
    EXPECT_LE(first.dSeconds, dFirstEnd + kPassSeconds + 0.05);
    EXPECT_TRUE(std::equal(reports[1].bytes, reports[1].bytes + RX_BLOCK_BYTES,
                           FrameBlock(sent[1]).begin()));
    EXPECT_EQ(reports[1].nPassesAgo, 0);
}

// A coded frame that ends with the input waits for a neighbourhood that never comes: the
// flush reports it, dated at the end of the last pass, and then has nothing more.
TEST(Decoder, TheCodedFrameThatEndsWithTheInputComesWithTheFlush)
{
    const std::vector<CodedPayload> payloads = RandomPayloads(1, 81);
    SBeaconOptions options;
    options.nIdleBetween = 0;
    const std::vector<int16_t> samples =
        SynthesizeBits(TransmissionBits({}, payloads, options), options);
    HDECODER hDecoder = fnCreateDecoder(1600);
    ASSERT_NE(hDecoder, nullptr);
    std::vector<double> pass(RX_PASS_SAMPLES);
    std::vector<RX_REPORT> duringPasses;
    int nPasses = 0;
    for (size_t nStart = 0; nStart < samples.size(); nStart += RX_PASS_SAMPLES, ++nPasses)
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
        fnDecodePass(hDecoder, pass.data(), nullptr);
        ReadReports(hDecoder, &duringPasses);
    }
    EXPECT_TRUE(duringPasses.empty());

    ASSERT_EQ(fnFlushDecoder(hDecoder), 1);
    RX_REPORT report;
    report.nSize = sizeof(report);
    ASSERT_EQ(fnGetDecoderReport(hDecoder, 0, &report), RX_REPORT_CODED_FRAME);
    EXPECT_EQ(report.bGood, 1);
    EXPECT_TRUE(std::equal(payloads[0].begin(), payloads[0].end(), report.bytes));
    EXPECT_EQ(report.nPassesAgo, 0);
    EXPECT_DOUBLE_EQ(report.dSeconds, nPasses * kPassSeconds);
    EXPECT_EQ(fnGetDecoderReport(hDecoder, 1, &report), 0);

    EXPECT_EQ(fnFlushDecoder(hDecoder), 0);
    EXPECT_EQ(fnGetDecoderReport(hDecoder, 0, &report), 0);
    fnDestroyDecoder(hDecoder);
}

// The detector and the repair are the decoder's own: on weak blocks (one of eight fails
// the differential detector) the coherent detector, or repair, keeps the block the
// differential one loses; the settings are clamped as the worker's are.
TEST(Decoder, DetectorAndRepairAreTheDecodersOwn)
{
    const int nEngineDetector = fnSetDetector(RX_DETECTOR_DIFFERENTIAL);
    std::vector<BlockData> sent;
    for (int n = 0; n < 8; ++n)
        sent.push_back(DemoBlocks()[n % DemoBlocks().size()]);
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 11.0;
    options.nSeed = 93;
    const std::vector<int16_t> samples = SynthesizeBeacon(sent, options);
    struct SOutcome
    {
        int nGood = 0;
        int nRepaired = 0; // blocks whose repair flipped bits
    };
    const auto decode = [&samples](int nDetector, int nRepair)
    {
        SOutcome outcome;
        const SRun run = DecodeRun(samples, 1600,
                                   [=](HDECODER hDecoder)
                                   {
                                       fnSetDecoderDetector(hDecoder, nDetector);
                                       fnSetDecoderRepairLevel(hDecoder, nRepair);
                                   });
        for (const RX_REPORT& report : AllReports(run))
        {
            outcome.nGood += report.bGood;
            outcome.nRepaired += report.nRepairedBits > 0;
        }
        return outcome;
    };
    const SOutcome differential = decode(RX_DETECTOR_DIFFERENTIAL, 0);
    const SOutcome repaired = decode(RX_DETECTOR_DIFFERENTIAL, 2);
    const SOutcome coherent = decode(RX_DETECTOR_COHERENT, 0);
    EXPECT_EQ(differential.nGood, 7);
    EXPECT_EQ(differential.nRepaired, 0);
    EXPECT_EQ(repaired.nGood, 8);
    EXPECT_EQ(repaired.nRepaired, 1);
    EXPECT_EQ(coherent.nGood, 8);
    EXPECT_EQ(coherent.nRepaired, 0);
    // The worker's switch is not the decoders'.
    EXPECT_EQ(fnSetDetector(nEngineDetector), RX_DETECTOR_DIFFERENTIAL);

    HDECODER hDecoder = fnCreateDecoder(0);
    EXPECT_EQ(fnSetDecoderDetector(hDecoder, 7), RX_DETECTOR_COHERENT);
    EXPECT_EQ(fnSetDecoderDetector(hDecoder, -3), RX_DETECTOR_DIFFERENTIAL);
    EXPECT_EQ(fnSetDecoderRepairLevel(hDecoder, 9), 2);
    EXPECT_EQ(fnSetDecoderRepairLevel(hDecoder, -1), 0);
    fnDestroyDecoder(hDecoder);
}

TEST(Decoder, TunesAsTheEngineClampsAndFollowsTheCarrier)
{
    HDECODER hDecoder = fnCreateDecoder(50);
    ASSERT_NE(hDecoder, nullptr);
    EXPECT_EQ(fnGetDecoderFrequency(hDecoder), 200);
    EXPECT_EQ(fnSetDecoderFrequency(hDecoder, 9000), 3400);
    EXPECT_EQ(fnGetDecoderFrequency(hDecoder), 3400);
    EXPECT_EQ(fnSetDecoderFrequency(hDecoder, 2500), 2500);
    // Letting go of the hold keeps the tuning.
    EXPECT_EQ(fnSetDecoderFrequency(hDecoder, 0), 2500);
    EXPECT_EQ(fnGetDecoderFrequency(hDecoder), 2500);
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

// A decoder tuned far from the beacon searches only near its tuning until that proves
// empty; let go, it searches the whole band from the first pass and locks sooner.
TEST(Decoder, LettingGoOfTheTuningSearchesTheWholeBand)
{
    SBeaconOptions options;
    options.dCarrierHz = 2900.0;
    options.nIdleBefore = 400;
    const std::vector<int16_t> samples = SynthesizeBeacon({}, options);
    const auto firstLock = [](const SRun& run)
    {
        for (const RX_BEACON_TRACK& second : run.seconds)
            if (second.bLocked)
                return second.dSeconds;
        return 1e9;
    };
    const SRun held = DecodeRun(samples, 1600);
    const SRun free =
        DecodeRun(samples, 1600, [](HDECODER hDecoder) { fnSetDecoderFrequency(hDecoder, 0); });
    ASSERT_LT(firstLock(held), 1e9);
    EXPECT_LE(firstLock(free) + 1.0, firstLock(held));
    EXPECT_NEAR(free.seconds.back().dFrequencyHz, 2900.0, 1.0);
}

// The track: nothing before the first second, then each second's measure, with the input
// level's warnings.
TEST(Decoder, TrackIsTheBeaconLocksSeconds)
{
    HDECODER hDecoder = fnCreateDecoder(0);
    RX_DECODER_TRACK track;
    std::memset(&track, 0x55, sizeof(track));
    track.nSize = sizeof(track);
    EXPECT_EQ(fnGetDecoderTrack(hDecoder, &track), 0);
    EXPECT_EQ(track.track.bLocked, 0);
    EXPECT_EQ(track.track.dFrequencyHz, -1.0);
    EXPECT_EQ(track.track.dCn0DbHz, -99.0);
    EXPECT_EQ(track.track.nFlags, 0);
    fnDestroyDecoder(hDecoder);

    SBeaconOptions options;
    options.dCarrierHz = 1640.0;
    options.nIdleBefore = 300;
    const SRun beacon = DecodeRun(SynthesizeBeacon({}, options), 0);
    ASSERT_GE(beacon.seconds.size(), 5u);
    EXPECT_NEAR(beacon.seconds[1].dSeconds - beacon.seconds[0].dSeconds, 1.0, 0.3);
    EXPECT_EQ(beacon.seconds.back().bLocked, 1);
    EXPECT_NEAR(beacon.seconds.back().dFrequencyHz, 1640.0, 0.5);
    EXPECT_EQ(beacon.seconds.back().nFlags, 0);

    const SRun silence = DecodeRun(std::vector<int16_t>(8000 * 4, 0), 0);
    ASSERT_FALSE(silence.seconds.empty());
    EXPECT_EQ(silence.seconds.back().nFlags & RX_TRACK_LEVEL_LOW, RX_TRACK_LEVEL_LOW);
    options.dAmplitude = 32767.0;
    options.nIdleBefore = 200;
    const SRun loud = DecodeRun(SynthesizeBeacon({}, options), 0);
    ASSERT_FALSE(loud.seconds.empty());
    EXPECT_EQ(loud.seconds.back().nFlags & RX_TRACK_CLIPPED, RX_TRACK_CLIPPED);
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
    RX_REPORT report;
    report.nSize = sizeof(report);
    RX_DECODER_TRACK track;
    track.nSize = sizeof(track);
    EXPECT_EQ(fnGetDecoderReport(nullptr, 0, &report), -1);
    EXPECT_EQ(fnGetDecoderReport(hDecoder, 0, nullptr), -1);
    EXPECT_EQ(fnGetDecoderTrack(nullptr, &track), -1);
    EXPECT_EQ(fnGetDecoderTrack(hDecoder, nullptr), -1);
    EXPECT_EQ(fnFlushDecoder(nullptr), -1);
    EXPECT_EQ(fnSetDecoderDetector(nullptr, 1), -1);
    EXPECT_EQ(fnSetDecoderRepairLevel(nullptr, 1), -1);
    EXPECT_EQ(fnSetDecoderFrequency(nullptr, 1600), 0);
    fnDestroyDecoder(hDecoder);
    fnDestroyDecoder(nullptr);
}

// A record's nSize says how much of it the host has: too small is refused and left alone;
// larger (a host built against a later header) gets what this engine has and no more.
TEST(Decoder, RecordsAreWrittenNoFurtherThanTheirSize)
{
    const std::vector<BlockData> sent = RandomBlocks(1, 51);
    const std::vector<int16_t> samples = SynthesizeBeacon(sent, SBeaconOptions{});
    HDECODER hDecoder = fnCreateDecoder(1600);
    std::vector<double> pass(RX_PASS_SAMPLES);
    int nBlocks = 0;
    for (size_t nStart = 0; nBlocks == 0 && nStart < samples.size(); nStart += RX_PASS_SAMPLES)
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
        fnDecodePass(hDecoder, pass.data(), &nBlocks);
    }
    ASSERT_EQ(nBlocks, 1);

    struct SLater
    {
        RX_REPORT report;
        unsigned char more[32];
    } later;
    std::memset(&later, 0xEE, sizeof(later));
    later.report.nSize = sizeof(later);
    ASSERT_EQ(fnGetDecoderReport(hDecoder, 0, &later.report), RX_REPORT_BLOCK);
    EXPECT_EQ(later.report.nSize, static_cast<int>(sizeof(later)));
    EXPECT_EQ(later.report.bGood, 1);
    EXPECT_TRUE(std::all_of(later.more, later.more + sizeof(later.more),
                            [](unsigned char c) { return c == 0xEE; }));

    RX_REPORT small;
    std::memset(&small, 0xEE, sizeof(small));
    small.nSize = sizeof(small) - sizeof(double);
    EXPECT_EQ(fnGetDecoderReport(hDecoder, 0, &small), -1);
    EXPECT_EQ(small.nKind, static_cast<int>(0xEEEEEEEE));
    RX_DECODER_TRACK track;
    track.nSize = 4;
    EXPECT_EQ(fnGetDecoderTrack(hDecoder, &track), -1);
    fnDestroyDecoder(hDecoder);
}

} // namespace
