/*
 * Copies the receiver's internal records field by field into the C structs that hosts read. Both
 * ExportReport overloads fill the same RX_REPORT, so a field that one kind of report has no use
 * for gets a fixed value, and both leave the date and the beacon's measures to ExportContext. The
 * coded-frame overload goes through ExportCodedFrame, so a frame's bytes and correction counts
 * read alike in a report and in an RX_CODED_FRAME.
 */
#include "HostRecords.h"

#include "format/BeaconFormat.h"
#include "worker/LookBack.h"

#include <cstring>

static_assert(RX_CODED_FRAME_BYTES == kCodedPayloadBytes && kRsCodewords == 2);
static_assert(RX_LOOKBACK_PASSES == CLookBack::kPasses);
// The coded-frame report also zero-fills the difference of the two sizes, which must not go below
// zero.
static_assert(RX_CODED_FRAME_BYTES <= RX_BLOCK_BYTES, "a report's bytes hold a frame's");

int ExportCodedFrame(const SCodedFrame& frame, RX_CODED_FRAME* pDst)
{
    std::memcpy(pDst->bytes, frame.payload.data(), RX_CODED_FRAME_BYTES);
    pDst->bDecoded = frame.bOk ? 1 : 0;
    // A failed codeword reads -1, which keeps it apart from 0, a codeword in which nothing was
    // corrected.
    for (int j = 0; j < kRsCodewords; ++j)
        pDst->nCorrected[j] = frame.CodewordFailed(j) ? -1 : frame.corrected[j];
    pDst->nDetector = frame.nDetector;
    return pDst->bDecoded;
}

int ExportTrack(const SBeaconTrack& track, bool bMeasured, RX_BEACON_TRACK* pDst)
{
    pDst->dSeconds = track.dSeconds;
    pDst->dFrequencyHz = track.dHz;
    pDst->dUncertaintyHz = track.dSigmaHz;
    pDst->dCn0DbHz = track.dCn0DbHz;
    pDst->dEbN0Db = track.dEbN0Db;
    pDst->bLocked = track.bLocked ? 1 : 0;
    // The flags are separate bits, so several can be set at once; a reading exactly at
    // kHighestEbN0Db already counts as above the range.
    pDst->nFlags = (track.bSignalLevelLow ? RX_TRACK_LEVEL_LOW : 0) |
                   (track.bClipped ? RX_TRACK_CLIPPED : 0) |
                   (track.dEbN0Db >= BeaconFormat::kHighestEbN0Db ? RX_TRACK_ABOVE_RANGE : 0);
    return bMeasured ? 1 : 0;
}

namespace
{

// Only the date is moved back: a record from 2 passes ago is dated two pass lengths before
// context.dSeconds, while frequency and Eb/N0 stay as measured when it was reported. The cast
// keeps the pass length from being cut to whole seconds.
void ExportContext(int nPassesAgo, const SReportContext& context, RX_REPORT* pDst)
{
    pDst->nPassesAgo = nPassesAgo;
    // As a host counting the passes itself would date it.
    pDst->dSeconds =
        context.dSeconds -
        nPassesAgo * (BeaconFormat::kPassSamples / static_cast<double>(BeaconFormat::kSampleRate));
    pDst->dFrequencyHz = context.dFrequencyHz;
    pDst->dEbN0Db = context.dEbN0Db;
}

} // namespace

void ExportReport(const SCompletedBlock& block, const SReportContext& context, RX_REPORT* pDst)
{
    pDst->nKind = RX_REPORT_BLOCK;
    pDst->bGood = block.nCrcOk ? 1 : 0;
    pDst->nBytes = RX_BLOCK_BYTES;
    std::memcpy(pDst->bytes, block.bytes, RX_BLOCK_BYTES);
    pDst->nRepairedBits = block.nRepairedBits;
    // Corrections and the detector are a coded frame's; a block gets 0 and -1 in their place.
    pDst->nCorrected[0] = pDst->nCorrected[1] = 0;
    pDst->nDetector = -1;
    ExportContext(block.nPassesAgo, context, pDst);
}

void ExportReport(const SCodedFrame& frame, const SReportContext& context, RX_REPORT* pDst)
{
    RX_CODED_FRAME coded;
    pDst->nKind = RX_REPORT_CODED_FRAME;
    pDst->bGood = ExportCodedFrame(frame, &coded);
    pDst->nBytes = RX_CODED_FRAME_BYTES;
    std::memcpy(pDst->bytes, coded.bytes, RX_CODED_FRAME_BYTES);
    // Clears what follows the frame, so that a record used before shows no bytes of an earlier
    // block.
    std::memset(pDst->bytes + RX_CODED_FRAME_BYTES, 0, RX_BLOCK_BYTES - RX_CODED_FRAME_BYTES);
    pDst->nRepairedBits = 0;
    pDst->nCorrected[0] = coded.nCorrected[0];
    pDst->nCorrected[1] = coded.nCorrected[1];
    pDst->nDetector = coded.nDetector;
    ExportContext(frame.nPassesAgo, context, pDst);
}
