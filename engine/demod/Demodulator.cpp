/*
 * Runs each audio sample through the oscillator and filters and, at the instants the symbol timing
 * picks, derives soft bits, framed blocks and carrier corrections. ProcessSamples drives the loop,
 * ProcessSymbol handles one decision instant, and PostBlock is where a finished block enters the
 * result. With the coherent detector, ProcessCoherent first pairs the blocks of the two framers.
 * The carrier correction made at one instant changes the step used to mix the next sample. Once
 * constructed, public calls take the lock unless they touch only atomics or no state.
 */
#include "Demodulator.h"

#include "BlockRepair.h"
#include "Crc16.h"
#include "quadrel.h"

#include <cmath>
#include <cstring>

namespace
{

// atan(1) is pi / 4, so eight of them make 2 pi.
const double kTwoPi = 8.0 * std::atan(1.0);
// How long a block one path completed alone waits for the other path's: a byte. Both
// framers find the same byte grid and complete a block at the same instant; one that
// completes elsewhere has lost the grid and its block fails its CRC anyway.
constexpr int kPairingInstants = 8;

} // namespace

CDemodulator::CDemodulator()
    : m_CarrierLoop(kTwoPi * BeaconFormat::kRestingFrequencyHz / BeaconFormat::kSampleRate)
{
    SetRepairGates();
}

// Both paths and the pending block are cleared together, so a block left from an earlier reception
// cannot pair with a new one. The detector choice stays, and so do the posted bytes, but their
// verdict drops to 0. Before the first call the buffer length is 0 and ProcessBuffer takes no
// samples.
void CDemodulator::Init(int nSampleRate, int nSamplesPerBuffer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dSampleRate = static_cast<double>(nSampleRate);
    m_nBufferLen =
        nSamplesPerBuffer < SPassResult::kMaxSamples ? nSamplesPerBuffer : SPassResult::kMaxSamples;
    m_FrontEnd.Reset();
    m_Timing.Reset();
    m_Detector.Reset();
    m_Integrator.Reset();
    m_MatchedDetector.Reset();
    m_Alignment.Reset();
    m_CarrierLoop.ClearError();
    m_Scope.Reset();
    m_Framer.Reset();
    m_Coherent.Reset();
    m_CoherentFramer.Reset();
    m_nPendingSource = -1;
    m_bCoherentGood = false;
    m_nPostedVerdict = 0;
    m_nPostedRepairedBits = 0;
}

// std::mutex is not recursive, so code that already holds the lock must call SetFrequencyLocked
// instead.
int CDemodulator::SetFrequency(int nFrequency, int bForce)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return SetFrequencyLocked(nFrequency, bForce);
}

// Needs m_lock held. A refused request returns before anything changes; an accepted one restarts
// both framers even if the frequency is the same. A forced call skips the test for a positive
// frequency too.
int CDemodulator::SetFrequencyLocked(int nFrequency, int bForce)
{
    const bool bBadBlock = m_Framer.HasBadBlock() && !m_bCoherentGood;
    if (!bForce && ((!m_Framer.IsSearching() && !bBadBlock) || nFrequency <= 0))
        return nFrequency;

    m_Framer.Restart();
    m_CoherentFramer.Restart();
    // The comparison is with the frequency the carrier loop has drifted to, which ProcessSamples
    // stores after each buffer, not with the last one requested.
    if (nFrequency == m_nFrequency.load(std::memory_order_relaxed))
        return nFrequency;

    m_nFrequency.store(nFrequency, std::memory_order_relaxed);
    // The loop works in radians per sample: 2000 Hz at 8000 samples/s is 2 pi / 4, about 1.571.
    m_CarrierLoop.Retune(kTwoPi * nFrequency / m_dSampleRate);
    // The matched outputs jump in frequency: the coherent path acquires afresh.
    m_Coherent.Reset();
    return nFrequency;
}

int CDemodulator::ProcessBuffer(const double* pSamples, SPassResult& result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return ProcessSamples(pSamples, result);
}

int CDemodulator::ProcessSamples(const double* pSamples, SPassResult& result)
{
    result.nBits = 0;
    result.nWholeBits = 0;
    result.nBlocks = 0;
    // Cleared here rather than at the end, so that between two buffers SetFrequency and
    // HasBadBlock still see how the last buffer's blocks fared.
    m_Framer.ClearBadBlock();
    m_bCoherentGood = false;

    m_FrontEnd.BeginBuffer(m_CarrierLoop.Step());
    for (int n = 0; n < m_nBufferLen; ++n)
    {
        // The carrier loop changes the step at data instants, so it is read afresh for
        // every sample.
        const auto [dI, dQ] = m_FrontEnd.Step(pSamples[n], m_CarrierLoop.Step());
        const auto [dFirI, dFirQ] = m_FrontEnd.FirOutput();
        // Every sample goes in, and before the timing is asked, because ProcessSymbol reads an
        // integral that must end at the current sample.
        m_Integrator.Take(dFirI, dFirQ);
        if (m_Timing.Advance(dI, dQ))
        {
            m_Debug.m_nValue.store(m_Timing.SampleSlot(), std::memory_order_relaxed);
            ProcessSymbol(dI, dQ, result);
        }
    }

    m_nFrequency.store(m_CarrierLoop.FrequencyHz(m_dSampleRate), std::memory_order_relaxed);
    result.nState = m_Framer.State();
    return result.nState;
}

// Both differential detectors run at every decision instant, ahead of the early return, because
// each keeps the last four half-bit samples; skipping the alternate instants would combine the
// wrong halves.
void CDemodulator::ProcessSymbol(double dI, double dQ, SPassResult& result)
{
    const SDifferentialProduct product = m_Detector.Detect(dI, dQ);
    const auto [dMatchedI, dMatchedQ] = m_Integrator.HalfBit();
    const SDifferentialProduct matched = m_MatchedDetector.Detect(dMatchedI, dMatchedQ);
    // A reversal (dot < 0) is a 1.
    const double dSoft = -product.dDot;
    const EFramerStep step = m_Framer.Take(dSoft);
    const bool bBitEnds = m_Alignment.Take(matched.dWholeBitI * matched.dWholeBitI +
                                           matched.dWholeBitQ * matched.dWholeBitQ);
    const bool bDataInstant = step != EFramerStep::Alternate;
    // The whole-bit values are recorded where the alignment says a bit ends in coherent mode,
    // otherwise at the framer's data instants. This must come before the return below, since a bit
    // end may fall on an alternate instant.
    if ((m_nDetector == RX_DETECTOR_COHERENT ? bBitEnds : bDataInstant) &&
        result.nWholeBits < SPassResult::kMaxBits)
    {
        result.dWholeBitSoft[result.nWholeBits] = -matched.dWholeBitDot;
        result.dWholeBitI[result.nWholeBits] = matched.dWholeBitI;
        result.dWholeBitQ[result.nWholeBits] = matched.dWholeBitQ;
        ++result.nWholeBits;
    }
    if (!bDataInstant)
        return;

    // A full array only stops the recording; the framer has already taken the bit, and the carrier
    // loop still gets its turn.
    if (result.nBits < SPassResult::kMaxBits)
    {
        result.dSoftBits[result.nBits] = dSoft;
        result.dReliability[result.nBits] = std::fabs(dSoft);
        ++result.nBits;
    }
    const SScaledProduct scaled = m_Scope.Show(product.dCross, product.dDot);
    if (scaled.bStrong)
    {
        m_CarrierLoop.Track(scaled.dCross, scaled.dDot);
        m_Debug.m_dFreqError.store(m_CarrierLoop.FreqError(), std::memory_order_relaxed);
    }
    if (m_nDetector == RX_DETECTOR_COHERENT)
    {
        // After a data instant the next is an alternate one, unless the framer has just
        // moved the alternation: then the outputs so far belonged to the wrong halves.
        // While the framer looks for the signal the alternation is not known at all.
        if (m_Framer.IsDataTurn() || m_Framer.State() == 0)
            m_Coherent.Reset();
        // Called after any reset, so this output becomes the first of the new lead-in.
        ProcessCoherent(matched.dWholeBitI, matched.dWholeBitQ, step == EFramerStep::BlockDone,
                        result);
    }
    else if (step == EFramerStep::BlockDone)
        PostBlock(kFromDifferential, result);
}

// Feeds the coherent framer one data bit, then settles which block to post: a pair at once, a lone
// block only after its wait. The coherent verdict is noted at completion, so frequency control
// sees a good block even while it is still pending.
void CDemodulator::ProcessCoherent(double dI, double dQ, bool bDifferentialDone,
                                   SPassResult& result)
{
    const bool bCoherentDone =
        m_CoherentFramer.TakeDataBit(m_Coherent.Take(dI, dQ)) == EFramerStep::BlockDone;
    if (bCoherentDone && m_CoherentFramer.Verdict())
        m_bCoherentGood = true;

    // The age counts data instants after the one that completed the block: a partner at the eighth
    // still pairs, and the ninth posts the block alone. This runs before the pairing test, so a
    // partner arriving at the ninth starts a wait of its own.
    if (m_nPendingSource >= 0 && ++m_nPendingAge > kPairingInstants)
    {
        PostBlock(m_nPendingSource, result);
        m_nPendingSource = -1;
    }
    if (!bDifferentialDone && !bCoherentDone)
        return;
    // Both paths have completed the block, now or a moment ago: one post, from the
    // differential path unless only the coherent one holds.
    const bool bBoth = (bDifferentialDone && bCoherentDone) ||
                       (m_nPendingSource == kFromDifferential && bCoherentDone) ||
                       (m_nPendingSource == kFromCoherent && bDifferentialDone);
    // If both verdicts hold or both fail, the differential block is posted; only a failed
    // differential with a good coherent one selects the other.
    if (bBoth)
    {
        m_nPendingSource = -1;
        const bool bCoherentOnly = !m_Framer.Verdict() && m_CoherentFramer.Verdict();
        PostBlock(bCoherentOnly ? kFromCoherent : kFromDifferential, result);
        return;
    }
    if (m_nPendingSource >= 0)
        PostBlock(m_nPendingSource, result);
    m_nPendingSource = bDifferentialDone ? kFromDifferential : kFromCoherent;
    m_nPendingAge = 0;
}

// The posted copy is updated before the capacity check, so in coherent mode GetDataBlock returns
// the newest block even when the result has no room for it.
void CDemodulator::PostBlock(int nSource, SPassResult& result)
{
    const CBlockFramer& framer = nSource == kFromCoherent ? m_CoherentFramer : m_Framer;
    std::memcpy(m_PostedBlock, framer.CompletedBlock(), kBlockBytes);
    m_nPostedVerdict = framer.Verdict();
    m_nPostedRepairedBits = framer.RepairedBits();
    if (result.nBlocks >= SPassResult::kMaxBlocks)
        return;
    SCompletedBlock& block = result.blocks[result.nBlocks++];
    std::memcpy(block.bytes, m_PostedBlock, kBlockBytes);
    block.nCrcOk = m_nPostedVerdict;
    block.nRepairedBits = m_nPostedRepairedBits;
}

// Reads m_nDetector, so it must run after every change of it.
void CDemodulator::SetRepairGates()
{
    // Two paths repairing the same block: each takes half of the risk one may.
    const bool bTwoPaths = m_nDetector == RX_DETECTOR_COHERENT;
    const double dLimit = bTwoPaths ? kRepairFalseAcceptLimit / 2.0 : kRepairFalseAcceptLimit;
    m_Framer.SetRepairGate({EDecisionKind::Differential, dLimit});
    m_CoherentFramer.SetRepairGate({EDecisionKind::Coherent, dLimit});
}

int CDemodulator::SetDetector(int nDetector)
{
    const int nClamped = nDetector < RX_DETECTOR_DIFFERENTIAL ? RX_DETECTOR_DIFFERENTIAL
                         : nDetector > RX_DETECTOR_COHERENT   ? RX_DETECTOR_COHERENT
                                                              : nDetector;
    std::lock_guard<std::mutex> lock(m_lock);
    // Setting the same detector again must not disturb a running acquisition or drop a pending
    // block.
    if (nClamped != m_nDetector)
    {
        m_nDetector = nClamped;
        m_Coherent.Reset();
        m_CoherentFramer.Reset();
        m_CoherentFramer.Restart();
        m_nPendingSource = -1;
        SetRepairGates();
    }
    return nClamped;
}

int CDemodulator::Detector()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nDetector;
}

uint16_t CDemodulator::BlockCrc(const unsigned char* pBlock)
{
    return Crc16CcittFalse(pBlock, kBlockBytes);
}

// In coherent mode the framers may hold different blocks, so the copy and verdict come from the
// last post.
int CDemodulator::GetDataBlock(unsigned char* pDst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // With one path the block posted is always the framer's last.
    if (m_nDetector == RX_DETECTOR_DIFFERENTIAL)
    {
        std::memcpy(pDst, m_Framer.CompletedBlock(), kBlockBytes);
        return m_Framer.Verdict();
    }
    std::memcpy(pDst, m_PostedBlock, kBlockBytes);
    return m_nPostedVerdict;
}

int CDemodulator::GetRepairedBits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nDetector == RX_DETECTOR_DIFFERENTIAL ? m_Framer.RepairedBits()
                                                   : m_nPostedRepairedBits;
}

int CDemodulator::SetRepairLevel(int nLevel)
{
    const int nClamped = nLevel < kRepairLevelOff     ? kRepairLevelOff
                         : nLevel > kRepairLevelPairs ? kRepairLevelPairs
                                                      : nLevel;
    std::lock_guard<std::mutex> lock(m_lock);
    m_Framer.SetRepairLevel(nClamped);
    m_CoherentFramer.SetRepairLevel(nClamped);
    return nClamped;
}

void CDemodulator::GetVectorData(int* pDst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_Scope.Copy(pDst);
}

int CDemodulator::GetSyncData(int* pDst)
{
    for (int n = 0; n < kSyncInts; ++n)
        pDst[n] = 500;
    return 500;
}

bool CDemodulator::IsSearching()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Framer.IsSearching();
}

// The same test as in SetFrequencyLocked; the two must change together, or callers would be told a
// retune is allowed that is then refused.
bool CDemodulator::HasBadBlock()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Framer.HasBadBlock() && !m_bCoherentGood;
}

// The loads are separate and take no lock, so the values may belong to different decision
// instants.
int CDemodulator::GetDebugData(double* pValue1, double* pValue2) const
{
    *pValue1 = m_Debug.m_dFreqError.load(std::memory_order_relaxed);
    *pValue2 = m_Debug.m_dUnused.load(std::memory_order_relaxed);
    return m_Debug.m_nValue.load(std::memory_order_relaxed);
}
