#include "CodedFrameReceiver.h"

#include "DifferentialSiso.h"
#include "Interleaver.h"
#include "SyncScore.h"

#include <algorithm>

static_assert((CCodedFrameReceiver::kRingSize & (CCodedFrameReceiver::kRingSize - 1)) == 0,
              "the ring is indexed by masking");

CCodedFrameReceiver::CCodedFrameReceiver() : m_pCoherent(std::make_unique<SCoherent>()) {}

CCodedFrameReceiver::~CCodedFrameReceiver() = default;

void CCodedFrameReceiver::Push(const double* pSoft, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        PushOne(pSoft[i], nullptr);
}

void CCodedFrameReceiver::Push(const double* pSoft, const double* pI, const double* pQ, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        const std::complex<double> z(pI[i], pQ[i]);
        PushOne(pSoft[i], &z);
    }
}

void CCodedFrameReceiver::PushOne(double dSoft, const std::complex<double>* pZ)
{
    const bool bCoherent = m_nDetector == RX_DETECTOR_COHERENT;
    SCoherent& coherent = *m_pCoherent;
    const int nSlot = static_cast<int>(m_nReceived & (kRingSize - 1));
    m_Ring[nSlot] = dSoft;
    coherent.ring[nSlot] = pZ ? *pZ : 0.0;
    coherent.softRing[nSlot] = bCoherent && pZ ? coherent.stream.Push(*pZ) : 0.0;
    ++m_nReceived;
    // The frame that would start here is complete.
    const int64_t nStart = m_nReceived - kCodedFrameSymbols;
    if (nStart < 0)
        return;
    double dScore = ScoreInStream(nStart);
    // The better of the two soft bits' scores: either finds a frame.
    if (bCoherent)
        dScore =
            std::max(dScore, ScoreInRing(coherent.softRing.get(), coherent.syncMagnitudes, nStart));
    if (nStart >= m_nFreeFrom)
        Consider(nStart, dScore);
    // The neighbourhood has passed, and the start after the best one has arrived.
    if (m_bCandidate && nStart >= m_nCandidateStart + kNeighbourhood)
        DecodeCandidate();
}

void CCodedFrameReceiver::Flush()
{
    if (m_bCandidate)
        DecodeCandidate();
}

bool CCodedFrameReceiver::PopFrame(SCodedFrame* pFrame)
{
    if (m_nQueued == 0)
        return false;
    *pFrame = m_Queue[m_nQueueHead];
    m_nQueueHead = (m_nQueueHead + 1) % kQueueCapacity;
    --m_nQueued;
    return true;
}

void CCodedFrameReceiver::Reset()
{
    m_nReceived = 0;
    m_bCandidate = false;
    m_nFreeFrom = 0;
    m_nQueueHead = 0;
    m_nQueued = 0;
    m_nDropped = 0;
    m_pCoherent->stream.Reset();
}

double CCodedFrameReceiver::ScoreAt(int64_t nStart) const
{
    double values[kSyncLength];
    for (int j = 0; j < kSyncLength; ++j)
        values[j] = At(nStart + SyncSymbolPosition(j));
    return SyncScore(values);
}

double CCodedFrameReceiver::ScoreInStream(int64_t nStart)
{
    return ScoreInRing(m_Ring.data(), m_SyncMagnitudes, nStart);
}

double CCodedFrameReceiver::ScoreInRing(const double* pRing, CSyncMagnitudeWindows& windows,
                                        int64_t nStart)
{
    auto at = [&](int64_t nIndex) { return pRing[nIndex & (kRingSize - 1)]; };
    double values[kSyncLength];
    for (int j = 0; j < kSyncLength; ++j)
        values[j] = at(nStart + SyncSymbolPosition(j));
    const int nClass = static_cast<int>(nStart % kSyncSpacing);
    if (nStart < kSyncSpacing)
        windows.Fill(nClass, values);
    else
        windows.Slide(nClass, at(nStart - kSyncSpacing), values[kSyncLength - 1]);
    // Most positions are nowhere near a sync: their score need not be exact, only short.
    const double dMedian = windows.Median(nClass);
    if (SyncScoreFallsShort(values, dMedian, kSyncThreshold))
        return -1.0;
    return SyncScore(values, dMedian);
}

void CCodedFrameReceiver::Consider(int64_t nStart, double dScore)
{
    if (!(dScore >= kSyncThreshold))
        return;
    if (!m_bCandidate || dScore > m_dCandidateScore)
    {
        m_bCandidate = true;
        m_nCandidateStart = nStart;
        m_dCandidateScore = dScore;
    }
}

void CCodedFrameReceiver::DecodeCandidate()
{
    m_bCandidate = false;
    const int64_t nBest = m_nCandidateStart;
    m_Attempt.dSyncScore = m_dCandidateScore;
    bool bOk = DecodeAt(nBest, &m_Attempt);
    // The timing may be a bit off: a neighbour that decodes wins, one that does not
    // changes nothing. A neighbour must lie wholly in the ring and not overlap the last
    // good frame.
    for (const int64_t nOther : {nBest - 1, nBest + 1})
    {
        if (bOk)
            break;
        if (nOther < m_nFreeFrom || nOther < m_nReceived - kRingSize ||
            nOther + kCodedFrameSymbols > m_nReceived)
            continue;
        m_Neighbour.dSyncScore = ScoreAt(nOther);
        if (DecodeAt(nOther, &m_Neighbour))
        {
            m_Attempt = m_Neighbour;
            bOk = true;
        }
    }
    if (!bOk && m_nDetector == RX_DETECTOR_COHERENT)
    {
        SCodedFrame& coherent = m_pCoherent->attempt;
        coherent.dSyncScore = m_Attempt.dSyncScore;
        if (DecodeCoherentAt(nBest, &coherent))
        {
            m_Attempt = coherent;
            bOk = true;
        }
    }
    if (bOk)
        m_nFreeFrom = m_Attempt.nStart + kCodedFrameSymbols;
    Queue(m_Attempt);
}

bool CCodedFrameReceiver::DecodeAt(int64_t nStart, SCodedFrame* pFrame)
{
    for (int t = 0; t < kCodedFrameSymbols; ++t)
        m_Frame[t] = At(nStart + t);
    pFrame->nStart = nStart;
    pFrame->nDetector = RX_DETECTOR_DIFFERENTIAL;
    return m_Decoder.Decode(m_Frame.data(), pFrame);
}

bool CCodedFrameReceiver::DecodeCoherentAt(int64_t nStart, SCodedFrame* pFrame)
{
    // The whole ring: the lead-in before the frame lets the loop settle before it, and
    // what follows it is where the backward pass starts.
    const int64_t nFirst = std::max<int64_t>(0, m_nReceived - kRingSize);
    if (DecodeCoherentFrom(nFirst, nStart, pFrame))
        return true;
    // The loop acquires the carrier on the stretch's first seconds. Where those held no
    // carrier (a reception that began with seconds of noise), it acquired noise: again,
    // with the stretch beginning just before the frame, whose symbols carry the carrier.
    const int64_t nClose = nStart - kCloseLeadIn;
    return nClose > nFirst && DecodeCoherentFrom(nClose, nStart, pFrame);
}

bool CCodedFrameReceiver::DecodeCoherentFrom(int64_t nFirst, int64_t nStart, SCodedFrame* pFrame)
{
    SCoherent& coherent = *m_pCoherent;
    const int nCount = static_cast<int>(m_nReceived - nFirst);
    for (int k = 0; k < nCount; ++k)
        coherent.stretch[k] = coherent.ring[(nFirst + k) & (kRingSize - 1)];
    if (!coherent.detector.Detect(coherent.stretch.get(), nCount, coherent.llr.get()))
        return false;
    const int nOffset = static_cast<int>(nStart - nFirst);
    coherent.channel[0] = nOffset > 0 ? coherent.llr[nOffset - 1] : 0.0;
    for (int t = 0; t < kCodedFrameSymbols; ++t)
        coherent.channel[t + 1] = coherent.llr[nOffset + t];

    pFrame->nStart = nStart;
    pFrame->nDetector = RX_DETECTOR_COHERENT;
    SoftDifferentialDecode(coherent.channel.get(), kCodedFrameSymbols, coherent.soft.get());
    if (m_Decoder.Decode(coherent.soft.get(), pFrame))
        return true;
    return coherent.iterative.Decode(coherent.channel.get(), pFrame);
}

void CCodedFrameReceiver::Queue(const SCodedFrame& frame)
{
    if (m_nQueued == kQueueCapacity)
    {
        m_nQueueHead = (m_nQueueHead + 1) % kQueueCapacity;
        --m_nQueued;
        ++m_nDropped;
    }
    m_Queue[(m_nQueueHead + m_nQueued) % kQueueCapacity] = frame;
    ++m_nQueued;
}
