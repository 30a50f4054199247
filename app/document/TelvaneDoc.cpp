#include "TelvaneDoc.h"

#include "BlockText.h"
#include "RawLog.h"

#include <cstring>

namespace
{

// Bad blocks are logged with the top bit of their type byte set.
constexpr unsigned char kBadCrcMark = 0x80;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kPureGreen = 0x00FF00;

} // namespace

CTelvaneDoc::CTelvaneDoc()
    : m_bLogToFile(0), m_bUseCrc(0), m_bUseEBlocks(0),
      m_bUseABlocks(0), m_LastBlock{}, m_StatusBlock{}, m_nCurrentTab(kTabSignal), m_LogFont{},
      m_BackColor(0), m_TextColor(0), m_Clock([] { return std::time(nullptr); })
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
    const unsigned char type = pBlock[0];
    std::memcpy(m_LastBlock, pBlock, sizeof m_LastBlock);
    m_RawText = BlockText::HexDump(m_LastBlock);

    const bool bLogFailed = m_bLogToFile ? LogLastBlock(bCrcOk != 0) : false;

    switch (type & 0x7F)
    {
    case 'A':
    case 'E':
        std::memcpy(m_StatusBlock, pBlock, sizeof m_StatusBlock);
        // A type byte with its top bit set counts as neither, though it is kept above.
        if (type == 'A' && m_bUseABlocks)
            m_StatusText = BlockText::StatusText(m_StatusBlock, BlockText::kMainStatusHeader);
        else if (type == 'E' && m_bUseEBlocks)
            m_StatusText = BlockText::StatusText(m_StatusBlock, BlockText::kEventStatusHeader);
        m_TempText = BlockText::kTemperatureHeader;
        m_NavText = BlockText::kNavigationHeader;
        m_PowerText = BlockText::kPowerHeader;
        break;
    case 'K':
        m_KText = BlockText::LinedText(m_LastBlock, BlockText::kDataBytes);
        break;
    case 'L':
        m_LText = BlockText::LinedText(m_LastBlock, BlockText::kDataBytes);
        break;
    case 'M':
        m_MText = BlockText::LinedText(m_LastBlock, BlockText::kDataBytes);
        break;
    case 'N':
        m_NText = BlockText::LinedText(m_LastBlock, BlockText::kDataBytes);
        break;
    default:
        break;
    }
    return bLogFailed;
}

// Any failure to get the whole record into the file, whether the file cannot be created,
// exists but cannot be opened for writing, takes only part of the record (disk full) or
// fails to close, is reported: otherwise blocks would go missing from the log unnoticed.
bool CTelvaneDoc::LogLastBlock(bool bCrcOk)
{
    if (!bCrcOk)
        m_LastBlock[0] |= kBadCrcMark;
    m_LastLogName = RawLog::FileName(bCrcOk, m_Clock());
    return !RawLog::AppendRecord(m_LastLogName, m_LastBlock, &m_nLastLogError);
}

std::string CTelvaneDoc::GetTabText()
{
    switch (m_nCurrentTab)
    {
    case kTabStatus:
        return m_StatusText;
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
        return m_MailboxText;
    case kTabRawData:
        return m_RawText;
    default:
        return {};
    }
}

void CTelvaneDoc::ClearData()
{
    m_NavText.clear();
    m_IFMatrixText.clear();
    m_PowerText.clear();
    m_TempText.clear();
    m_MailboxText.clear();
    m_KText.clear();
    m_LText.clear();
    m_MText.clear();
    m_NText.clear();
    m_RawText.clear();
}
