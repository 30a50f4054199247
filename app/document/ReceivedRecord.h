// Everything received since the data were last cleared, blocks and coded frames in the
// order they came, for the operator to export to a file of his own choosing: the tabs show
// only the latest of each kind, and the day's logs only what passed while logging was on.
//
// Plain C++ with no user-interface type; only one thread uses it.
#pragma once

#include "BeaconFormat.h"
#include "quadrel.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

class CReceivedRecord
{
public:
    // pBlock: BeaconFormat::kBlockBytes bytes with the engine's verdict; nRepairedBits the
    // bit decisions flipped for it to pass.
    void AddBlock(const unsigned char* pBlock, bool bCrcOk, int nRepairedBits, std::time_t tWhen);
    void AddFrame(const RX_CODED_FRAME& frame, std::time_t tWhen);
    void Clear();

    int BlockCount() const { return m_nBlocks; }
    int FrameCount() const { return static_cast<int>(m_Entries.size()) - m_nBlocks; }
    bool IsEmpty() const { return m_Entries.empty(); }

    // A summary line, then each block (UTC time, type letter, verdict, hex dump) and each
    // coded frame (UTC time, Reed-Solomon verdict, text lines when decoded, hex) in order.
    std::string Text() const;

private:
    struct SEntry
    {
        std::time_t tWhen;
        bool bBlock;
        bool bCrcOk;
        int nRepairedBits;
        std::array<unsigned char, BeaconFormat::kBlockBytes> block;
        RX_CODED_FRAME frame;
    };
    static std::string EntryText(const SEntry& entry);

    std::vector<SEntry> m_Entries;
    int m_nBlocks = 0;
};
