#include "Demodulator.h"

#include "BlockRepair.h"
#include "Crc16.h"
#include "DebugValues.h"
#include "RepairGate.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <cmath>
#include <cstring>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

// 21-tap linear-phase FIR, stored twice in a row so that one pass over the delay
// line needs no modulo: slot k of the line takes coefficient 21 - tapIdx + k.
constexpr double kFirHalf[11] = {-0.00039171975, -0.0035452392, -0.010823429, -0.021086277,
                                 -0.027422866,   -0.018390751,  0.016085453,  0.076403237,
                                 0.14856133,     0.20793765,    0.23097343};

struct CFirTable
{
    double m_dCoef[42];
    constexpr CFirTable() : m_dCoef()
    {
        for (int k = 0; k < 21; ++k)
        {
            const double h = k <= 10 ? kFirHalf[k] : kFirHalf[20 - k];
            m_dCoef[k] = h;
            m_dCoef[k + 21] = h;
        }
    }
};
constexpr CFirTable kFir;

// Third-order Butterworth, cut-off near 560 Hz at 8000 Hz, in CIQLowpass::Init's order.
constexpr double kIirTable[8] = {0.18280856, 0.18280856, -0.63438288, 0.03928822,
                                 0.07857644, 0.03928822, 0.64874732,  -1.49159444};

// The sampling slot may move only half a period away from where it samples.
constexpr int kSlotSwitch[10] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4};

constexpr int kPhasorResync = 32;

constexpr double kTimingPeriod = 0.00125;
constexpr double kEnergyNew = 0.01;
constexpr double kEnergyOld = 0.99;

constexpr double kErrorOld = 0.998;
constexpr double kErrorWeight = 0.00014194464158978; // nearest double to 1/7045
constexpr double kDeadBand = 5.0;
constexpr double kIncGain = 1e-6;
constexpr double kIncLowest = 0.157;
constexpr double kIncHighest = 2.67;
constexpr double kCorrGain = 0.0001;

using BeaconFormat::kIdlePattern;
using BeaconFormat::kSyncWord;
constexpr int kSyncTimeoutBytes = 700;
constexpr double kAmplitudeThreshold = 10.0;

static_assert(CDemodulator::kBlockBytes == kRepairBlockBytes);

} // namespace

CDemodulator::CDemodulator() : m_dPhaseInc(kTwoPi * 0.2)
{
    // Until the first Init the scope shows the same idle ring as after ClearHistory.
    for (int& n : m_nVector)
        n = 1;
}

void CDemodulator::Init(int nSampleRate, int nSamplesPerBuffer, HWND hHostWnd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dSampleRate = static_cast<double>(nSampleRate);
    m_hHostWnd = hHostWnd;
    m_nBufferLen = nSamplesPerBuffer;

    ClearHistory();

    m_dTimingClock = 0.0;
    m_dPhase = 0.0;
    for (int n = 0; n < 4; ++n)
        m_dI[n] = m_dQ[n] = 0.0;
    m_dFreqError = 0.0;
    m_nAltReg = 0;
    m_nDataReg = 0;
    m_nBitCount = 0;
    m_nByteCount = 0;
    m_nState = 0;
    m_nSampleSlot = 0;
    m_nBestSlot = 0;
    m_nSlot = 0;
    m_nCrcOk = 0;
    m_nRepairedBits = 0;
    m_nUnpostedVerdict = -1;
    m_bSearching = 1;

    m_nTapIdx = 20;
    m_Lowpass.Init(kIirTable);
    m_bBadBlock = 0;
}

void CDemodulator::ClearHistory()
{
    for (auto& tap : m_dTaps)
        tap[0] = tap[1] = 0.0;
    for (int& n : m_nVector)
        n = 1;
    for (double& d : m_dEnergy)
        d = 0.0;
}

int CDemodulator::SetFrequency(int nFrequency, int bForce)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return SetFrequencyLocked(nFrequency, bForce);
}

int CDemodulator::SetFrequencyLocked(int nFrequency, int bForce)
{
    if (!bForce && ((!m_bSearching && !m_bBadBlock) || nFrequency <= 0))
        return nFrequency;

    m_nState = 0;
    if (nFrequency == m_nFrequency.load(std::memory_order_relaxed))
        return nFrequency;

    m_dFreqError = 0.0;
    m_nFrequency.store(nFrequency, std::memory_order_relaxed);
    m_dPhaseInc = kTwoPi * nFrequency / m_dSampleRate;
    return nFrequency;
}

int CDemodulator::ProcessBuffer(const double* pSamples)
{
    int nState;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        nState = ProcessSamples(pSamples);
    }
    PostCompletedBlock();
    return nState;
}

void CDemodulator::PostCompletedBlock()
{
    int nVerdict;
    HWND hWnd;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        nVerdict = m_nUnpostedVerdict;
        m_nUnpostedVerdict = -1;
        hWnd = m_hHostWnd;
    }
    // Outside the lock: the host's notifier runs on this thread and may read the block.
    if (nVerdict >= 0)
        PostMessageA(hWnd, WM_RX_BLOCK, static_cast<WPARAM>(nVerdict), 0);
}

int CDemodulator::ProcessSamples(const double* pSamples)
{
    m_bBadBlock = 0;

    // The oscillator's cosine and sine follow the phase by rotating a unit phasor one
    // step per sample. The step's own cosine and sine are recomputed whenever the
    // carrier loop changes it, and the phasor is set from the phase itself every
    // kPhasorResync samples, so it never strays from cos/sin of the phase by more
    // than a few units in the last place.
    double dPhase = m_dPhase;
    double dStep = m_dPhaseCorr + m_dPhaseInc;
    double dStepCos = std::cos(dStep), dStepSin = std::sin(dStep);
    double dCos = std::cos(dPhase), dSin = std::sin(dPhase);
    for (int n = 0; n < m_nBufferLen; ++n)
    {
        // The carrier loop changes the increment and correction at data instants,
        // so both are read afresh for every sample.
        const double dNewStep = m_dPhaseCorr + m_dPhaseInc;
        dPhase = dNewStep + dPhase;
        if (dPhase > kTwoPi)
            dPhase -= kTwoPi;
        if (dNewStep != dStep || n % kPhasorResync == 0)
        {
            if (dNewStep != dStep)
            {
                dStep = dNewStep;
                dStepCos = std::cos(dStep);
                dStepSin = std::sin(dStep);
            }
            dCos = std::cos(dPhase);
            dSin = std::sin(dPhase);
        }
        else
        {
            const double dRotCos = dCos * dStepCos - dSin * dStepSin;
            dSin = dSin * dStepCos + dCos * dStepSin;
            dCos = dRotCos;
        }

        const double dX = pSamples[n];
        m_dTaps[m_nTapIdx][0] = dX * dCos;
        m_dTaps[m_nTapIdx][1] = dX * dSin;

        // Three partial sums per branch break the chain of dependent additions,
        // which would otherwise bound the whole loop's speed.
        const double* __restrict pCoef = &kFir.m_dCoef[21 - m_nTapIdx];
        const double(*__restrict pTaps)[2] = m_dTaps;
        double dI0 = 0.0, dI1 = 0.0, dI2 = 0.0;
        double dQ0 = 0.0, dQ1 = 0.0, dQ2 = 0.0;
        for (int k = 0; k < 21; k += 3)
        {
            dI0 += pCoef[k] * pTaps[k][0];
            dQ0 += pCoef[k] * pTaps[k][1];
            dI1 += pCoef[k + 1] * pTaps[k + 1][0];
            dQ1 += pCoef[k + 1] * pTaps[k + 1][1];
            dI2 += pCoef[k + 2] * pTaps[k + 2][0];
            dQ2 += pCoef[k + 2] * pTaps[k + 2][1];
        }
        const double dIf = (dI0 + dI1) + dI2;
        const double dQf = (dQ0 + dQ1) + dQ2;
        if (--m_nTapIdx < 0)
            m_nTapIdx = 20;

        const auto [dIl, dQl] = m_Lowpass.Filter(dIf, dQf);
        if (RecoverTiming(dIl, dQl))
            ProcessSymbol(dIl, dQl);
    }
    m_dPhase = dPhase;

    const double dHz = (m_dPhaseInc + m_dPhaseCorr) * m_dSampleRate / kTwoPi + 0.5;
    m_nFrequency.store(static_cast<int>(dHz), std::memory_order_relaxed);
    return m_nState;
}

bool CDemodulator::RecoverTiming(double dI, double dQ)
{
    m_dEnergy[m_nSlot] = (dQ * dQ + dI * dI) * kEnergyNew + m_dEnergy[m_nSlot] * kEnergyOld;

    const bool bDecide = m_nSlot == m_nSampleSlot;
    if (bDecide)
        DebugValues().m_nValue.store(m_nSlot, std::memory_order_relaxed);

    if (m_nSlot == kSlotSwitch[m_nSampleSlot])
        m_nSampleSlot = m_nBestSlot;

    int nNextSlot = m_nSlot + 1;
    if (nNextSlot == 10)
        nNextSlot = 0;

    m_dTimingClock = m_dSamplePeriod + m_dTimingClock;
    if (m_dTimingClock < kTimingPeriod)
    {
        m_nSlot = nNextSlot;
        return bDecide;
    }

    m_dTimingClock -= kTimingPeriod;
    double dMax = -1e10;
    for (int nSlot = 0; nSlot < 10; ++nSlot)
    {
        if (m_dEnergy[nSlot] > dMax)
        {
            dMax = m_dEnergy[nSlot];
            m_nBestSlot = nSlot;
        }
    }
    m_nSlot = 0;
    return bDecide;
}

void CDemodulator::TrackCarrier(double dCross, double dDot)
{
    // A data reversal turns the product by pi and flips dot; choosing the sign by
    // dot makes the error independent of the data.
    const double dError = dDot > 0.0 ? -dCross : dCross;

    m_dFreqError = m_dFreqError * kErrorOld + dError * kErrorWeight;
    DebugValues().m_dFreqError.store(m_dFreqError, std::memory_order_relaxed);

    if (m_dFreqError > kDeadBand || m_dFreqError < -kDeadBand)
    {
        m_dPhaseInc = m_dFreqError * kIncGain + m_dPhaseInc;
        if (m_dPhaseInc < kIncLowest)
            m_dPhaseInc = kIncLowest;
        else if (m_dPhaseInc > kIncHighest)
            m_dPhaseInc = kIncHighest;
    }
    m_dPhaseCorr = m_dFreqError * kCorrGain;
}

void CDemodulator::ProcessSymbol(double dI, double dQ)
{
    for (int n = 3; n > 0; --n)
    {
        m_dI[n] = m_dI[n - 1];
        m_dQ[n] = m_dQ[n - 1];
    }
    m_dI[0] = dI;
    m_dQ[0] = dQ;

    // Differential product over one bit, summed over its two half-bit instants:
    // s0 * conj(s2) + s1 * conj(s3).
    const double dDot =
        (m_dI[0] * m_dI[2] + m_dQ[0] * m_dQ[2]) + (m_dI[1] * m_dI[3] + m_dQ[1] * m_dQ[3]);
    const double dCross =
        (m_dQ[0] * m_dI[2] - m_dI[0] * m_dQ[2]) + (m_dQ[1] * m_dI[3] - m_dQ[3] * m_dI[1]);
    TakeDecision(dDot < 0.0 ? 1u : 0u, dCross, dDot);
}

void CDemodulator::TakeDecision(uint32_t nBit, double dCross, double dDot)
{
    if (m_bDataTurn)
    {
        m_nDataReg = (m_nDataReg << 1) | nBit;
        if (++m_nBitCount == 8)
            m_nBitCount = 0;
        m_dRecentReliability[m_nRecentIdx] = std::fabs(dDot);
        m_nRecentIdx = (m_nRecentIdx + 1) & 7;

        const double dLength = std::sqrt(dCross * dCross + dDot * dDot) * 0.001;
        if (dLength > kAmplitudeThreshold)
        {
            const double dCrossUnit = dCross / dLength;
            const double dDotUnit = dDot / dLength;
            TrackCarrier(dCrossUnit, dDotUnit);
            m_nVector[m_nVectorIdx] = static_cast<int>(dCrossUnit);
            m_nVector[m_nVectorIdx + 1] = static_cast<int>(dDotUnit);
        }
        else
        {
            m_nVector[m_nVectorIdx] = 2;
            m_nVector[m_nVectorIdx + 1] = 2;
        }
        m_nVectorIdx = (m_nVectorIdx + 2) & 15;

        AdvanceFrame();
    }
    else
    {
        m_nAltReg = (m_nAltReg << 1) | nBit;
    }

    m_bDataTurn = !m_bDataTurn;
}

void CDemodulator::AdvanceFrame()
{
    const bool bByteBoundary = m_nBitCount == 0;
    switch (m_nState)
    {
    case 0:
        m_bSearching = 1;
        if (m_nAltReg == kIdlePattern)
        {
            // The idle bytes arrived at the other instants: move the alternation by
            // one instant (the toggle that follows leaves the next one a data instant).
            m_nBitCount = 0;
            m_nByteCount = 0;
            m_bDataTurn = 0;
            m_nState = 1;
        }
        if (m_nDataReg == kIdlePattern)
        {
            m_nBitCount = 0;
            m_nByteCount = 0;
            m_nState = 1;
        }
        break;

    case 1:
        m_bSearching = 0;
        if (m_nDataReg == kIdlePattern)
        {
            m_nBitCount = 0;
            m_nByteCount = 0;
            break;
        }
        if (!bByteBoundary)
            break;
        if (++m_nByteCount >= kSyncTimeoutBytes)
        {
            m_nByteCount = 0;
            m_nState = 0;
        }
        if (m_nDataReg == kSyncWord)
        {
            m_nByteCount = 0;
            m_nState = 2;
        }
        break;

    case 2:
        if (!bByteBoundary)
            break;
        if (m_nByteCount < kBlockBytes)
        {
            // The ring's oldest entry is the byte's first bit.
            double* pReliability = &m_dBlockReliability[m_nByteCount * 8];
            for (int k = 0; k < 8; ++k)
                pReliability[k] = m_dRecentReliability[(m_nRecentIdx + k) & 7];
            m_Block[m_nByteCount++] = static_cast<unsigned char>(m_nDataReg & 0xFF);
            break;
        }
        CompleteBlock();
        m_nState = 1;
        m_nUnpostedVerdict = m_nCrcOk;
        m_nByteCount = 0;
        break;
    }
}

void CDemodulator::CompleteBlock()
{
    std::memcpy(m_CompletedBlock, m_Block, kBlockBytes);
    m_nRepairedBits = 0;
    if (BlockCrc(m_Block) == 0)
    {
        m_nCrcOk = 1;
        return;
    }
    // A repaired block counts as good: it keeps the receiver on the carrier it has. Only
    // a block whose quality makes a false accept improbable is repaired.
    m_nRepairedBits = RepairBlockIfSafe(m_CompletedBlock, m_dBlockReliability,
                                        m_nRepairLevel.load(std::memory_order_relaxed));
    m_nCrcOk = m_nRepairedBits > 0;
    if (!m_nCrcOk)
        m_bBadBlock = 1;
}

uint16_t CDemodulator::BlockCrc(const unsigned char* pBlock)
{
    return Crc16CcittFalse(pBlock, kBlockBytes);
}

int CDemodulator::GetDataBlock(unsigned char* pDst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(pDst, m_CompletedBlock, kBlockBytes);
    return m_nCrcOk;
}

int CDemodulator::GetRepairedBits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nRepairedBits;
}

int CDemodulator::SetRepairLevel(int nLevel)
{
    const int nClamped = nLevel < kRepairLevelOff     ? kRepairLevelOff
                         : nLevel > kRepairLevelPairs ? kRepairLevelPairs
                                                      : nLevel;
    m_nRepairLevel.store(nClamped, std::memory_order_relaxed);
    return nClamped;
}

void CDemodulator::GetVectorData(int* pDst)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(pDst, m_nVector, sizeof(m_nVector));
}

int CDemodulator::GetSyncData(int* pDst)
{
    for (int n = 0; n < kSyncInts; ++n)
        pDst[n] = 500;
    return 500;
}
