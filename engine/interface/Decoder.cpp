// The host's own decoders: a standalone receiver behind an opaque handle, for recordings
// decoded as fast as the host feeds them.
#include "quadrel.h"

#include "HostRecords.h"
#include "ReceiverSettings.h"
#include "format/BeaconFormat.h"
#include "format/CodedFrameFormat.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

static_assert(RX_PASS_SAMPLES == kPassSamples, "one pass of the worker is one decoder pass");
static_assert(RX_BLOCK_BYTES == CBlockFramer::kBlockBytes, "a decoded block is a posted block");

namespace
{

// The records as this version first defined them: a host's nSize must hold at least these.
// Fields appended later must leave these sizes as they are.
constexpr size_t kReportSize = offsetof(RX_REPORT, dEbN0Db) + sizeof(double);
constexpr size_t kDecoderTrackSize = offsetof(RX_DECODER_TRACK, track) + sizeof(RX_BEACON_TRACK);

// Eb/N0 is measured over what is reported: a block's length or a coded frame's.
constexpr double kFrameSeconds = static_cast<double>(kCodedFrameSymbols) / BeaconFormat::kBitRate;

// A host's record of nSize bytes that holds at least nLeast.
bool Holds(int nSize, size_t nLeast)
{
    return nSize >= 0 && static_cast<size_t>(nSize) >= nLeast;
}

// Copies what fits into the host's record, as much as its nSize says; its nSize stays.
template <typename TRecord> void CopyOut(const TRecord& record, TRecord* pDst)
{
    const int nSize = pDst->nSize;
    std::memcpy(pDst, &record, std::min(static_cast<size_t>(nSize), sizeof(TRecord)));
    pDst->nSize = nSize;
}

} // namespace

struct tagQuadrelDecoder
{
    CStandaloneReceiver receiver;
    long long nPasses = 0; // fed since its creation
};

extern "C"
{

    HDECODER fnCreateDecoder(int nHz)
    {
        auto* pDecoder = new (std::nothrow) tagQuadrelDecoder;
        if (!pDecoder)
            return nullptr;
        const int nTuned =
            nHz <= 0 ? BeaconFormat::kRestingFrequencyHz : ReceiverSettings::Tuning(nHz);
        pDecoder->receiver.Start(nullptr, nTuned);
        return pDecoder;
    }

    int fnDecodePass(HDECODER hDecoder, const double* pSamples, int* pnBlocks)
    {
        if (pnBlocks)
            *pnBlocks = 0;
        if (!hDecoder || !pSamples)
            return -1;
        const int nState = hDecoder->receiver.Pass(pSamples, nullptr);
        ++hDecoder->nPasses;
        if (pnBlocks)
            *pnBlocks = hDecoder->receiver.LastPass().nBlocks;
        return nState;
    }

    int fnGetDecodedBlock(HDECODER hDecoder, unsigned char* pDst)
    {
        if (!hDecoder || !pDst || hDecoder->receiver.LastPass().nBlocks == 0)
            return -1;
        const SCompletedBlock& block = hDecoder->receiver.LastPass().blocks[0];
        std::memcpy(pDst, block.bytes, RX_BLOCK_BYTES);
        return block.nCrcOk ? 1 : 0;
    }

    int fnGetDecoderFrequency(HDECODER hDecoder)
    {
        return hDecoder ? hDecoder->receiver.Demodulator().GetFrequency() : 0;
    }

    void fnDestroyDecoder(HDECODER hDecoder)
    {
        delete hDecoder;
    }

    int fnSetDecoderDetector(HDECODER hDecoder, int nDetector)
    {
        if (!hDecoder)
            return -1;
        return hDecoder->receiver.Demodulator().SetDetector(ReceiverSettings::Detector(nDetector));
    }

    int fnSetDecoderRepairLevel(HDECODER hDecoder, int nLevel)
    {
        if (!hDecoder)
            return -1;
        return hDecoder->receiver.Demodulator().SetRepairLevel(
            ReceiverSettings::RepairLevel(nLevel));
    }

    int fnSetDecoderFrequency(HDECODER hDecoder, int nHz)
    {
        if (!hDecoder)
            return 0;
        if (nHz <= 0)
        {
            hDecoder->receiver.Tracker().ReleaseHold();
            return hDecoder->receiver.Demodulator().GetFrequency();
        }
        const int nTuned = ReceiverSettings::Tuning(nHz);
        hDecoder->receiver.Tune(nTuned);
        return nTuned;
    }

    int fnGetDecoderReport(HDECODER hDecoder, int nIndex, RX_REPORT* pReport)
    {
        if (!hDecoder || !pReport || !Holds(pReport->nSize, kReportSize))
            return -1;
        const SPassResult& pass = hDecoder->receiver.LastPass();
        if (nIndex < 0 || nIndex >= pass.nBlocks + pass.nCodedFrames)
            return 0;
        CBeaconTracker& tracker = hDecoder->receiver.Tracker();
        SReportContext context{static_cast<double>(hDecoder->nPasses) * kPassSamples /
                                   BeaconFormat::kSampleRate,
                               tracker.CarrierHz(), 0.0};
        RX_REPORT report{};
        if (nIndex < pass.nBlocks)
        {
            context.dEbN0Db = tracker.EbN0Db(BeaconFormat::kBlockSeconds);
            ExportReport(pass.blocks[nIndex], context, &report);
        }
        else
        {
            context.dEbN0Db = tracker.EbN0Db(kFrameSeconds);
            ExportReport(pass.codedFrames[nIndex - pass.nBlocks], context, &report);
        }
        CopyOut(report, pReport);
        return report.nKind;
    }

    int fnFlushDecoder(HDECODER hDecoder)
    {
        if (!hDecoder)
            return -1;
        hDecoder->receiver.ReportWaiting();
        const SPassResult& pass = hDecoder->receiver.LastPass();
        return pass.nBlocks + pass.nCodedFrames;
    }

    int fnGetDecoderTrack(HDECODER hDecoder, RX_DECODER_TRACK* pTrack)
    {
        if (!hDecoder || !pTrack || !Holds(pTrack->nSize, kDecoderTrackSize))
            return -1;
        const SBeaconTrack& last = hDecoder->receiver.Tracker().Last();
        RX_DECODER_TRACK track{};
        // The first second ends after a second of audio: before it the record is a new one.
        const int nMeasured = ExportTrack(last, last.dSeconds > 0.0, &track.track);
        CopyOut(track, pTrack);
        return nMeasured;
    }
}
