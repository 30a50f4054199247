/*
 * Adds to the telemetry library's texts the marks that tell the operator how far to believe them.
 * ProcessBlock lets the base class handle the block, then notes for each affected tab whether it
 * was bad or repaired; GetTabText puts the matching mark above the text. A bad CRC outranks a
 * repair, so at most one mark heads a tab.
 */
#include "TelvaneDoc.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kPureGreen = 0x00FF00;

} // namespace

CTelvaneDoc::CTelvaneDoc()
    : m_bUseCrc(0), m_nCurrentTab(kTabSignal), m_LogFont{}, m_BackColor(0), m_TextColor(0)
{
    // The view shows the Signal tab first; everything else takes its new-document value.
    OnNewDocument();
}

bool CTelvaneDoc::OnNewDocument()
{
    m_bUseCrc = 1;
    m_bUseABlocks = 1;
    m_bUseEBlocks = 1;
    m_bLogToFile = 0;

    m_LogFont = SLogFont{};
    // In a Windows logical font a negative height asks for a character height, a positive one for
    // a cell height.
    m_LogFont.height = -kDefaultTextPoints;
    std::strcpy(m_LogFont.faceName, "Courier New");
    m_LogFont.outPrecision = 4;
    m_LogFont.clipPrecision = 0;
    m_LogFont.quality = 2;
    m_LogFont.pitchAndFamily = 0x22;
    m_BackColor = kBlack;
    m_TextColor = kPureGreen;

    ClearData();
    m_StateText = "Initializing";
    return true;
}

bool CTelvaneDoc::ProcessBlock(const unsigned char* pBlock, int bCrcOk, int nRepairedBits)
{
    const bool bLogFailed = CTelemetryTexts::ProcessBlock(pBlock, bCrcOk);
    const bool bBad = bCrcOk == 0;
    // A block that failed its CRC counts as unrepaired, whatever number the caller passed.
    const int nRepaired = bBad ? 0 : nRepairedBits;
    m_bBadRaw = bBad;
    m_nRepairedRaw = nRepaired;
    // The same test as the rendering's: the type byte exactly, its top bit clear.
    if ((pBlock[0] == 'A' && m_bUseABlocks) || (pBlock[0] == 'E' && m_bUseEBlocks))
    {
        m_bBadStatus = bBad;
        m_nRepairedStatus = nRepaired;
    }
    // Types K to N map to parts 0 to 3, here with the top bit ignored: 0xCC masks to 'L' and gives
    // part 1. Other types fall outside and leave the mailbox marks alone.
    const int nPart = (pBlock[0] & 0x7F) - 'K';
    if (nPart >= 0 && nPart < 4)
    {
        m_bBadMailbox[nPart] = bBad;
        m_nRepairedMailbox[nPart] = nRepaired;
    }
    return bLogFailed;
}

std::string CTelvaneDoc::RepairedMark(int nBits)
{
    if (nBits <= 0)
        return {};
    return "*** REPAIRED: " + std::to_string(nBits) + (nBits == 1 ? " bit" : " bits") +
           " flipped to pass the CRC ***\n";
}

void CTelvaneDoc::ClearData()
{
    // The Status marks are not reset below, because the Status text they describe is kept too.
    CTelemetryTexts::ClearData();
    m_bBadRaw = false;
    m_nRepairedRaw = 0;
    for (bool& bBad : m_bBadMailbox)
        bBad = false;
    for (int& nRepaired : m_nRepairedMailbox)
        nRepaired = 0;
    m_CodedFrames.Clear();
    m_Received.Clear();
}

std::string CTelvaneDoc::GetTabText()
{
    const char* pszMark = kBadBlockMark;
    switch (m_nCurrentTab)
    {
    case kTabStatus:
        return m_bBadStatus ? pszMark + m_StatusText
                            : RepairedMark(m_nRepairedStatus) + m_StatusText;
    case kTabNavigation:
        return m_NavText;
    case kTabIFMatrix:
        return m_IFMatrixText;
    case kTabPower:
        return m_PowerText;
    case kTabTemperature:
        return m_TempText;
    case kTabMailbox:
        // The parts are joined afresh at each call; one bad part is enough to put the bad mark
        // over the whole tab.
        m_MailboxText = m_KText + m_LText + m_MText + m_NText;
        for (const bool bBad : m_bBadMailbox)
            if (bBad)
                return pszMark + m_MailboxText;
        // The mark gives the worst part, not the sum: repairs of 0, 2, 1 and 0 bits read as 2
        // bits.
        return RepairedMark(*std::max_element(std::begin(m_nRepairedMailbox),
                                              std::end(m_nRepairedMailbox))) +
               m_MailboxText;
    case kTabRawData:
        return (m_bBadRaw ? pszMark : RepairedMark(m_nRepairedRaw)) + m_RawText +
               m_CodedFrames.LastFrameHex();
    case kTabCoded:
        return m_CodedFrames.TabText();
    default:
        return {};
    }
}
