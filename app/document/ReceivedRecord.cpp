/*
 * Stores received blocks and coded frames in one vector, in arrival order, and turns it into a
 * text report on request. Both kinds share SEntry, with bBlock telling which half is filled. Only
 * m_nBlocks is counted on arrival; the number of frames follows from the vector's size, so the two
 * must change together. The vector grows until Clear.
 */
#include "ReceivedRecord.h"

#include "BlockText.h"
#include "CodedFrameText.h"

#include <cstring>

namespace
{

std::string UtcText(std::time_t tWhen)
{
    char szTime[32] = "time unknown";
    std::tm utc{};
    if (gmtime_r(&tWhen, &utc) != nullptr)
        std::strftime(szTime, sizeof szTime, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return szTime;
}

std::string BlockVerdict(bool bCrcOk, int nRepairedBits)
{
    if (!bCrcOk)
        return "CRC bad";
    if (nRepairedBits <= 0)
        return "CRC OK";
    return "CRC OK, repaired (" + std::to_string(nRepairedBits) +
           (nRepairedBits == 1 ? " bit flipped)" : " bits flipped)");
}

} // namespace

void CReceivedRecord::AddBlock(const unsigned char* pBlock, bool bCrcOk, int nRepairedBits,
                               std::time_t tWhen)
{
    SEntry entry{};
    entry.tWhen = tWhen;
    entry.bBlock = true;
    entry.bCrcOk = bCrcOk;
    // A block that still fails its CRC was not repaired, so no flipped bits are kept for it.
    entry.nRepairedBits = bCrcOk ? nRepairedBits : 0;
    // Copies the whole array's size, so pBlock must point to at least kBlockBytes bytes.
    std::memcpy(entry.block.data(), pBlock, entry.block.size());
    m_Entries.push_back(entry);
    ++m_nBlocks;
}

void CReceivedRecord::AddFrame(const RX_CODED_FRAME& frame, std::time_t tWhen)
{
    // Value initialisation leaves bBlock false, which is what marks the entry as a frame.
    SEntry entry{};
    entry.tWhen = tWhen;
    entry.frame = frame;
    m_Entries.push_back(entry);
}

void CReceivedRecord::Clear()
{
    m_Entries.clear();
    m_nBlocks = 0;
}

std::string CReceivedRecord::EntryText(const SEntry& entry)
{
    std::string text = UtcText(entry.tWhen);
    if (entry.bBlock)
    {
        // The top bit is masked off the type byte, so 0xC1 shows as 'A'; an unprintable type shows
        // as '?'.
        const char cType = static_cast<char>(entry.block[0] & 0x7F);
        text.append("  block '");
        text.push_back(cType >= ' ' && cType < 0x7F ? cType : '?');
        text.append("'  ");
        text.append(BlockVerdict(entry.bCrcOk, entry.nRepairedBits));
        text.push_back('\n');
        text.append(BlockText::HexDump(entry.block.data()));
        text.push_back('\n');
        return text;
    }
    text.append("  coded frame  ");
    text.append(CodedFrameText::Verdict(entry.frame.bDecoded != 0, entry.frame.nCorrected));
    text.push_back('\n');
    if (entry.frame.bDecoded)
        text.append(CodedFrameText::Lines(entry.frame.bytes));
    // The hex dump is written even for a frame that did not decode, whose text lines are left out.
    text.append(CodedFrameText::Hex(entry.frame.bytes));
    return text;
}

std::string CReceivedRecord::Text() const
{
    int nGood = 0;
    int nDecoded = 0;
    for (const SEntry& entry : m_Entries)
    {
        // The bBlock test keeps a frame's zeroed block fields, and a block's zeroed frame, out of
        // the wrong count.
        nGood += entry.bBlock && entry.bCrcOk;
        nDecoded += !entry.bBlock && entry.frame.bDecoded != 0;
    }
    std::string text = std::to_string(m_nBlocks) + " blocks (" + std::to_string(nGood) + " good, " +
                       std::to_string(m_nBlocks - nGood) + " bad), " +
                       std::to_string(FrameCount()) + " coded frames (" + std::to_string(nDecoded) +
                       " decoded)\n";
    for (const SEntry& entry : m_Entries)
    {
        text.push_back('\n');
        text.append(EntryText(entry));
    }
    return text;
}
