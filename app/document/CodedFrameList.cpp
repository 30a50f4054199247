/*
 * Keeps the latest coded frames in a fixed ring and renders them as text. Add stores a frame
 * before any logging, so a failed log write takes nothing off the tab. The readers walk back from
 * m_nNewest over m_nHeld entries, while the totals also count frames the ring has dropped.
 */
#include "CodedFrameList.h"

#include "CodedFrameLog.h"
#include "CodedFrameText.h"

int CCodedFrameList::Add(const RX_CODED_FRAME& frame, std::time_t tNow, bool bLog)
{
    m_nNewest = (m_nNewest + 1) % kShown;
    m_Entries[m_nNewest] = SEntry{frame, tNow};
    if (m_nHeld < kShown)
        ++m_nHeld;
    ++m_nCount;
    m_nDecoded += frame.bDecoded != 0;
    // Only a frame whose codewords decoded is worth keeping, as the headless receiver has it.
    if (!bLog || !frame.bDecoded)
        return 0;
    return CodedFrameLog::Append(frame.bytes, tNow, &m_LastLogName);
}

void CCodedFrameList::Clear()
{
    // From -1 the next Add lands in slot 0; old entries stay in the array, unread because m_nHeld
    // is 0.
    m_nNewest = -1;
    m_nHeld = 0;
    m_nCount = 0;
    m_nDecoded = 0;
}

std::string CCodedFrameList::Header(const SEntry& entry) const
{
    char szTime[32] = "time unknown";
    std::tm utc{};
    if (gmtime_r(&entry.tReceived, &utc) != nullptr)
        std::strftime(szTime, sizeof szTime, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string(szTime) + "  " +
           CodedFrameText::Verdict(entry.frame.bDecoded != 0, entry.frame.nCorrected) + '\n';
}

std::string CCodedFrameList::TabText() const
{
    std::string text;
    for (int n = 0; n < m_nHeld; ++n)
    {
        // Adding kShown keeps the index from going negative: with the newest in slot 1, n = 3
        // gives (1 - 3 + 8) % 8 = 6.
        const SEntry& entry = m_Entries[(m_nNewest - n + kShown) % kShown];
        text += Header(entry);
        text += entry.frame.bDecoded ? CodedFrameText::Lines(entry.frame.bytes)
                                     : std::string(kNotDecodedText);
        text += '\n';
    }
    return text;
}

std::string CCodedFrameList::LastFrameHex() const
{
    if (m_nHeld == 0)
        return {};
    const SEntry& entry = m_Entries[m_nNewest];
    return "\n\nLast coded frame, " + Header(entry) + CodedFrameText::Hex(entry.frame.bytes);
}
