#include "TelemetryTexts.h"

#include "BlockText.h"
#include "RawLog.h"

#include <cstring>

namespace
{

// Bad blocks are logged with the top bit of their type byte set.
constexpr unsigned char kBadCrcMark = 0x80;

} // namespace

CTelemetryTexts::CTelemetryTexts()
    : m_bLogToFile(0), m_bUseEBlocks(1), m_bUseABlocks(1), m_LastBlock{}, m_StatusBlock{},
      m_Clock([] { return std::time(nullptr); })
{
}

bool CTelemetryTexts::ProcessBlock(const unsigned char* pBlock, int bCrcOk)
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
bool CTelemetryTexts::LogLastBlock(bool bCrcOk)
{
    if (!bCrcOk)
        m_LastBlock[0] |= kBadCrcMark;
    m_LastLogName = RawLog::InFolder(m_LogFolder, RawLog::FileName(bCrcOk, m_Clock()));
    return !RawLog::AppendRecord(m_LastLogName, m_LastBlock, &m_nLastLogError);
}

void CTelemetryTexts::ClearData()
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
