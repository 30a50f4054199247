// Finds and decodes coded frames in a stream of soft bit decisions, one value per channel
// bit (> 0 for a phase reversal, the magnitude its confidence), pushed in chunks of any
// length. Every position is scored against the distributed sync vector once the frame it
// would start has arrived; a score above the threshold opens a neighbourhood in which the
// best start is kept, and when the neighbourhood has passed that start is decoded, then
// its two neighbours if it fails. Each frame found is queued once, marked good only when
// both Reed-Solomon codewords decode. Everything is allocated with the receiver.
//
// With the coherent detector (the default) the receiver also keeps each bit's complex
// matched output. A start whose differential decoding fails is then detected coherently
// over the ring (the lead-in before the frame included), decoded by soft differential
// decoding and, if that fails too, iteratively; the frame says which detector decoded it.
// The differential detector alone behaves exactly as the receiver did before it had
// another.
#pragma once

#include "CodedFrame.h"
#include "CodedFrameDecoder.h"
#include "CoherentSoftStream.h"
#include "CoherentSymbolDetector.h"
#include "IterativeFrameDecoder.h"
#include "SyncMagnitudeWindows.h"
#include "spectrum/ZeroedArray.h"

#include <array>
#include <complex>
#include <cstdint>
#include <memory>

class CCodedFrameReceiver
{
public:
    // Positions after the best start, scored without a better one, before it is decoded.
    static constexpr int kNeighbourhood = 40;
    // Soft values kept: a frame, the neighbourhood and the neighbour on each side.
    static constexpr int kRingSize = 8192;
    static_assert(kRingSize >= kCodedFrameSymbols + kNeighbourhood + 2);
    static constexpr int kQueueCapacity = 8;
    // Symbols before a frame the second coherent attempt starts from: half a second.
    static constexpr int kCloseLeadIn = 200;
    static_assert(kRingSize <= CCoherentSymbolDetector::kMaxSymbols);

    CCodedFrameReceiver();
    ~CCodedFrameReceiver();

    // RX_DETECTOR_DIFFERENTIAL or RX_DETECTOR_COHERENT (the default); takes effect from
    // the next start decoded.
    void SetDetector(int nDetector) { m_nDetector = nDetector; }
    int Detector() const { return m_nDetector; }

    // Takes nCount soft values (none when nCount <= 0). Values that are not numbers count
    // as erasures. Without their complex outputs the coherent detector has nothing to
    // work on for them.
    void Push(const double* pSoft, int nCount);
    // The same with each value's complex matched output (pI, pQ), which the soft value is
    // -Re(z_k conj(z_k-1)) of.
    void Push(const double* pSoft, const double* pI, const double* pQ, int nCount);

    // At the end of the stream: decodes the start still waiting for its neighbourhood to
    // pass, if there is one.
    void Flush();

    // Moves the oldest queued frame to *pFrame; false when none is queued.
    bool PopFrame(SCodedFrame* pFrame);
    int QueuedFrames() const { return m_nQueued; }
    // Frames lost because the queue was full when they were found (the oldest go).
    int64_t DroppedFrames() const { return m_nDropped; }

    // Forgets the stream: buffered values, the search in progress and queued frames.
    // Stream positions count from 0 again.
    void Reset();

private:
    double At(int64_t nIndex) const { return m_Ring[nIndex & (kRingSize - 1)]; }
    double ScoreAt(int64_t nStart) const;
    double ScoreInStream(int64_t nStart);
    // The sync score at nStart, or -1 for one that surely falls short of kSyncThreshold.
    static double ScoreInRing(const double* pRing, CSyncMagnitudeWindows& windows, int64_t nStart);
    void Consider(int64_t nStart, double dScore);
    void DecodeCandidate();
    bool DecodeAt(int64_t nStart, SCodedFrame* pFrame);
    bool DecodeCoherentAt(int64_t nStart, SCodedFrame* pFrame);
    // The coherent detector on the ring from nFirst to the newest value.
    bool DecodeCoherentFrom(int64_t nFirst, int64_t nStart, SCodedFrame* pFrame);
    void PushOne(double dSoft, const std::complex<double>* pZ);
    void Queue(const SCodedFrame& frame);

    std::array<double, kRingSize> m_Ring{};
    int64_t m_nReceived = 0; // values pushed since construction or Reset
    // Kept up to date for every start in turn, scored or not.
    CSyncMagnitudeWindows m_SyncMagnitudes;

    bool m_bCandidate = false;
    int64_t m_nCandidateStart = 0;
    double m_dCandidateScore = 0.0;
    int64_t m_nFreeFrom = 0; // no frame starts before the end of the last good one

    CCodedFrameDecoder m_Decoder;
    std::array<double, kCodedFrameSymbols> m_Frame{};
    SCodedFrame m_Attempt;
    SCodedFrame m_Neighbour;

    int m_nDetector = RX_DETECTOR_COHERENT;
    // The coherent detector's share: the complex outputs beside the soft values, the soft
    // bits of the carrier tracked as they arrive, which the sync search scores as well,
    // and the working arrays.
    struct SCoherent
    {
        // Zeroed pages, written only as a stream arrives and frames are tried.
        ZeroedArray<std::complex<double>> ring = MakeZeroedArray<std::complex<double>>(kRingSize);
        ZeroedArray<double> softRing = MakeZeroedArray<double>(kRingSize);
        CSyncMagnitudeWindows syncMagnitudes;
        CCoherentSoftStream stream;
        ZeroedArray<std::complex<double>> stretch =
            MakeZeroedArray<std::complex<double>>(kRingSize);
        ZeroedArray<double> llr = MakeZeroedArray<double>(kRingSize);
        // The symbol before the first, then the frame's.
        ZeroedArray<double> channel = MakeZeroedArray<double>(kCodedFrameSymbols + 1);
        ZeroedArray<double> soft = MakeZeroedArray<double>(kCodedFrameSymbols);
        CCoherentSymbolDetector detector;
        CIterativeFrameDecoder iterative;
        SCodedFrame attempt;
    };
    std::unique_ptr<SCoherent> m_pCoherent;

    std::array<SCodedFrame, kQueueCapacity> m_Queue{};
    int m_nQueueHead = 0;
    int m_nQueued = 0;
    int64_t m_nDropped = 0;
};
