// Bit decisions into frames: successive decision instants alternate between a data
// register and an alternate register (each bit spans two half-bit instants); the idle
// pattern in either sets the byte grid (moving the alternation when it came at the
// alternate instants), the sync word on that grid starts a block, and the next 514 bytes
// are the block, tested against its CRC one byte time after its last byte. A block whose
// CRC fails may be repaired from the reliabilities of its bits (BlockRepair.h) where its
// quality makes a false accept improbable (RepairGate.h).
#pragma once

#include "RepairGate.h"
#include "format/BeaconFormat.h"

#include <cstdint>

enum class EFramerStep
{
    Alternate, // the decision went to the alternate register
    Data,      // a data bit
    BlockDone, // a data bit that completed a block: CompletedBlock() and its verdict
};

class CBlockFramer
{
public:
    static constexpr int kBlockBytes = BeaconFormat::kBlockBytes;

    // A new reception: registers, counts and state cleared, searching, no bad block, no
    // verdict. The alternation, the blocks and the repair level stay.
    void Reset();

    // Takes the decision of the next instant as a soft value: > 0 decides a 1 (a phase
    // reversal), anything else a 0; its magnitude is the decision's reliability.
    EFramerStep Take(double dSoft);
    // The same for a framer that is handed data bits only, on another's alternation: every
    // call is a data instant (Data or BlockDone).
    EFramerStep TakeDataBit(double dSoft);

    // Back to looking for the signal, as a retune demands.
    void Restart() { m_nState = 0; }
    // A buffer begins: the last one's bad block no longer steers the frequency control.
    void ClearBadBlock() { m_bBadBlock = 0; }
    // 0 off, 1 single decisions, 2 pairs too; from the next completed block on.
    void SetRepairLevel(int nLevel) { m_nRepairLevel = nLevel; }
    // How the repair's gate reads this framer's reliabilities and how much risk it takes.
    void SetRepairGate(const SRepairGate& gate) { m_RepairGate = gate; }

    // 0 looking for the signal, 1 searching for sync, 2 reading a block.
    int State() const { return m_nState; }
    // Set at data instants in state 0, cleared at those in state 1.
    bool IsSearching() const { return m_bSearching != 0; }
    // A block completed since the last ClearBadBlock failed its CRC beyond repair.
    bool HasBadBlock() const { return m_bBadBlock != 0; }
    // True when the next instant feeds the data register.
    bool IsDataTurn() const { return m_bDataTurn != 0; }
    uint32_t DataRegister() const { return m_nDataReg; }
    uint32_t AltRegister() const { return m_nAltReg; }
    // Data bits since the last byte boundary, 0 to 7.
    int BitCount() const { return m_nBitCount; }
    // Byte boundaries: towards the sync time-out in state 1, the block's bytes in state 2.
    int ByteCount() const { return m_nByteCount; }
    // The block being collected.
    const unsigned char* Block() const { return m_Block; }

    // The last completed block as its verdict was made (repaired when it could be), its
    // verdict (1 good, 0 bad; 0 also after Reset) and how many decisions its repair
    // flipped.
    const unsigned char* CompletedBlock() const { return m_CompletedBlock; }
    int Verdict() const { return m_nCrcOk; }
    int RepairedBits() const { return m_nRepairedBits; }

private:
    // Frame state machine at a data instant; true when it completed a block.
    bool AdvanceFrame();
    void CompleteBlock();

    int m_bDataTurn = 1;
    uint32_t m_nAltReg = 0;
    uint32_t m_nDataReg = 0;
    int m_nState = 0;
    int m_nBitCount = 0;
    int m_nByteCount = 0;
    int m_bSearching = 1;
    int m_bBadBlock = 0;
    int m_nCrcOk = 0;
    int m_nRepairLevel = 0;
    SRepairGate m_RepairGate;
    int m_nRepairedBits = 0;
    unsigned char m_Block[kBlockBytes] = {};
    // Kept apart from m_Block, which the next block starts to overwrite a sync word
    // after the last one ends.
    unsigned char m_CompletedBlock[kBlockBytes] = {};
    // The reliability of each data decision: the last eight in a ring, and each stored
    // byte's eight in order of reception.
    double m_dRecentReliability[8] = {};
    int m_nRecentIdx = 0;
    double m_dBlockReliability[kBlockBytes * 8] = {};
};
