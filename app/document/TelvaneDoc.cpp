#include "TelvaneDoc.h"

#include <cstring>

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
    m_LogFont.height = -8;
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

bool CTelvaneDoc::ProcessBlock(const unsigned char* pBlock, int bCrcOk)
{
    const bool bLogFailed = CTelemetryTexts::ProcessBlock(pBlock, bCrcOk);
    const bool bBad = bCrcOk == 0;
    m_bBadRaw = bBad;
    // The same test as the rendering's: the type byte exactly, its top bit clear.
    if ((pBlock[0] == 'A' && m_bUseABlocks) || (pBlock[0] == 'E' && m_bUseEBlocks))
        m_bBadStatus = bBad;
    const int nPart = (pBlock[0] & 0x7F) - 'K';
    if (nPart >= 0 && nPart < 4)
        m_bBadMailbox[nPart] = bBad;
    return bLogFailed;
}

void CTelvaneDoc::ClearData()
{
    CTelemetryTexts::ClearData();
    m_bBadRaw = false;
    for (bool& bBad : m_bBadMailbox)
        bBad = false;
}

std::string CTelvaneDoc::GetTabText()
{
    const char* pszMark = kBadBlockMark;
    switch (m_nCurrentTab)
    {
    case kTabStatus:
        return m_bBadStatus ? pszMark + m_StatusText : m_StatusText;
    case kTabNavigation:
        return m_NavText;
    case kTabIFMatrix:
        return m_IFMatrixText;
    case kTabPower:
        return m_PowerText;
    case kTabTemperature:
        return m_TempText;
    case kTabMailbox:
        m_MailboxText = m_KText + m_LText + m_MText + m_NText;
        for (const bool bBad : m_bBadMailbox)
            if (bBad)
                return pszMark + m_MailboxText;
        return m_MailboxText;
    case kTabRawData:
        return m_bBadRaw ? pszMark + m_RawText : m_RawText;
    default:
        return {};
    }
}
