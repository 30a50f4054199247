#include "Demodulator.h"

#include "BlockRepair.h"
#include "Crc16.h"

#include <cmath>
#include <cstring>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

} // namespace

CDemodulator::CDemodulator()
    : m_CarrierLoop(kTwoPi * BeaconFormat::kRestingFrequencyHz / BeaconFormat::kSampleRate)
{
}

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
    m_CarrierLoop.ClearError();
    m_Scope.Reset();
    m_Framer.Reset();
}

int CDemodulator::SetFrequency(int nFrequency, int bForce)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return SetFrequencyLocked(nFrequency, bForce);
}

int CDemodulator::SetFrequencyLocked(int nFrequency, int bForce)
{
    if (!bForce && ((!m_Framer.IsSearching() && !m_Framer.HasBadBlock()) || nFrequency <= 0))
        return nFrequency;

    m_Framer.Restart();
    if (nFrequency == m_nFrequency.load(std::memory_order_relaxed))
        return nFrequency;

    m_nFrequency.store(nFrequency, std::memory_order_relaxed);
    m_CarrierLoop.Retune(kTwoPi * nFrequency / m_dSampleRate);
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
    result.nBlocks = 0;
    m_Framer.ClearBadBlock();

    m_FrontEnd.BeginBuffer(m_CarrierLoop.Step());
    for (int n = 0; n < m_nBufferLen; ++n)
    {
        // The carrier loop changes the step at data instants, so it is read afresh for
        // every sample.
        const auto [dI, dQ] = m_FrontEnd.Step(pSamples[n], m_CarrierLoop.Step());
        const auto [dFirI, dFirQ] = m_FrontEnd.FirOutput();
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

void CDemodulator::ProcessSymbol(double dI, double dQ, SPassResult& result)
{
    const SDifferentialProduct product = m_Detector.Detect(dI, dQ);
    const auto [dMatchedI, dMatchedQ] = m_Integrator.HalfBit();
    const SDifferentialProduct matched = m_MatchedDetector.Detect(dMatchedI, dMatchedQ);
    // A reversal (dot < 0) is a 1.
    const double dSoft = -product.dDot;
    const EFramerStep step = m_Framer.Take(dSoft);
    if (step == EFramerStep::Alternate)
        return;

    if (result.nBits < SPassResult::kMaxBits)
    {
        result.dSoftBits[result.nBits] = dSoft;
        result.dReliability[result.nBits] = std::fabs(dSoft);
        result.dWholeBitSoft[result.nBits] = -matched.dWholeBitDot;
        result.dWholeBitI[result.nBits] = matched.dWholeBitI;
        result.dWholeBitQ[result.nBits] = matched.dWholeBitQ;
        ++result.nBits;
    }
    const SScaledProduct scaled = m_Scope.Show(product.dCross, product.dDot);
    if (scaled.bStrong)
    {
        m_CarrierLoop.Track(scaled.dCross, scaled.dDot);
        m_Debug.m_dFreqError.store(m_CarrierLoop.FreqError(), std::memory_order_relaxed);
    }
    if (step == EFramerStep::BlockDone && result.nBlocks < SPassResult::kMaxBlocks)
    {
        SCompletedBlock& block = result.blocks[result.nBlocks++];
        std::memcpy(block.bytes, m_Framer.CompletedBlock(), kBlockBytes);
        block.nCrcOk = m_Framer.Verdict();
        block.nRepairedBits = m_Framer.RepairedBits();
    }
}

uint16_t CDemodulator::BlockCrc(const unsigned char* pBlock)
{
    return Crc16CcittFalse(pBlock, kBlockBytes);
}

int CDemodulator::GetDataBlock(unsigned char* pDst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(pDst, m_Framer.CompletedBlock(), kBlockBytes);
    return m_Framer.Verdict();
}

int CDemodulator::GetRepairedBits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Framer.RepairedBits();
}

int CDemodulator::SetRepairLevel(int nLevel)
{
    const int nClamped = nLevel < kRepairLevelOff     ? kRepairLevelOff
                         : nLevel > kRepairLevelPairs ? kRepairLevelPairs
                                                      : nLevel;
    std::lock_guard<std::mutex> lock(m_lock);
    m_Framer.SetRepairLevel(nClamped);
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

bool CDemodulator::HasBadBlock()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Framer.HasBadBlock();
}

int CDemodulator::GetDebugData(double* pValue1, double* pValue2) const
{
    *pValue1 = m_Debug.m_dFreqError.load(std::memory_order_relaxed);
    *pValue2 = m_Debug.m_dUnused.load(std::memory_order_relaxed);
    return m_Debug.m_nValue.load(std::memory_order_relaxed);
}
