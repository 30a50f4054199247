#include "BlockFramer.h"

#include "BlockRepair.h"
#include "Crc16.h"
#include "RepairGate.h"

#include <cmath>
#include <cstring>

namespace
{

using BeaconFormat::kIdlePattern;
using BeaconFormat::kSyncWord;
constexpr int kSyncTimeoutBytes = 700;

static_assert(CBlockFramer::kBlockBytes == kRepairBlockBytes);

} // namespace

void CBlockFramer::Reset()
{
    m_nAltReg = 0;
    m_nDataReg = 0;
    m_nBitCount = 0;
    m_nByteCount = 0;
    m_nState = 0;
    m_nCrcOk = 0;
    m_nRepairedBits = 0;
    m_bSearching = 1;
    m_bBadBlock = 0;
}

EFramerStep CBlockFramer::Take(double dSoft)
{
    const uint32_t nBit = dSoft > 0.0 ? 1u : 0u;
    if (!m_bDataTurn)
    {
        m_nAltReg = (m_nAltReg << 1) | nBit;
        m_bDataTurn = 1;
        return EFramerStep::Alternate;
    }

    const EFramerStep step = TakeDataBit(dSoft);
    // Cleared by a move of the alternation, after which the next instant is a data one.
    m_bDataTurn = !m_bDataTurn;
    return step;
}

EFramerStep CBlockFramer::TakeDataBit(double dSoft)
{
    const uint32_t nBit = dSoft > 0.0 ? 1u : 0u;
    m_nDataReg = (m_nDataReg << 1) | nBit;
    if (++m_nBitCount == 8)
        m_nBitCount = 0;
    m_dRecentReliability[m_nRecentIdx] = std::fabs(dSoft);
    m_nRecentIdx = (m_nRecentIdx + 1) & 7;
    return AdvanceFrame() ? EFramerStep::BlockDone : EFramerStep::Data;
}

bool CBlockFramer::AdvanceFrame()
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
        return false;

    case 1:
        m_bSearching = 0;
        if (m_nDataReg == kIdlePattern)
        {
            m_nBitCount = 0;
            m_nByteCount = 0;
            return false;
        }
        if (!bByteBoundary)
            return false;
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
        return false;

    default:
        if (!bByteBoundary)
            return false;
        if (m_nByteCount < kBlockBytes)
        {
            // The ring's oldest entry is the byte's first bit.
            double* pReliability = &m_dBlockReliability[m_nByteCount * 8];
            for (int k = 0; k < 8; ++k)
                pReliability[k] = m_dRecentReliability[(m_nRecentIdx + k) & 7];
            m_Block[m_nByteCount++] = static_cast<unsigned char>(m_nDataReg & 0xFF);
            return false;
        }
        // One byte time after the last byte: the bits of that byte time are not kept.
        CompleteBlock();
        m_nState = 1;
        m_nByteCount = 0;
        return true;
    }
}

void CBlockFramer::CompleteBlock()
{
    std::memcpy(m_CompletedBlock, m_Block, kBlockBytes);
    m_nRepairedBits = 0;
    if (Crc16CcittFalse(m_Block, kBlockBytes) == 0)
    {
        m_nCrcOk = 1;
        return;
    }
    // A repaired block counts as good: it keeps the receiver on the carrier it has. Only
    // a block whose quality makes a false accept improbable is repaired.
    m_nRepairedBits = RepairBlockIfSafe(m_CompletedBlock, m_dBlockReliability, m_nRepairLevel,
                                        nullptr, m_RepairGate);
    m_nCrcOk = m_nRepairedBits > 0;
    if (!m_nCrcOk)
        m_bBadBlock = 1;
}
