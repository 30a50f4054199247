// What the received telemetry blocks make: copies of the latest block and status block,
// their text renderings for the seven text tabs and, when logging is on, the day's raw
// log. The desktop document and the headless receiver share it, so both render and log
// every block the same way.
//
// Plain C++ with no user-interface type. Only one thread uses it; it takes no lock.
#pragma once

#include "BeaconFormat.h"

#include <ctime>
#include <functional>
#include <string>

class CTelemetryTexts
{
public:
    // A telemetry block: its data bytes, byte 0 its type letter, then the CRC high byte first.
    static constexpr int kBlockBytes = BeaconFormat::kBlockBytes;

    // Logging off, status blocks of both kinds rendered, empty texts, the system clock.
    CTelemetryTexts();

    // pBlock: the kBlockBytes bytes of a block; bCrcOk: the engine's verdict (nonzero =
    // good). Renders the block and, when m_bLogToFile is set, logs it. True when logging
    // was on and the block could not be logged; the caller should then turn logging off.
    bool ProcessBlock(const unsigned char* pBlock, int bCrcOk);

    // Empties every block text except the Status text.
    void ClearData();

    int m_bLogToFile;
    int m_bUseEBlocks;                      // render 'E' status blocks into the Status text
    int m_bUseABlocks;                      // render 'A' status blocks into the Status text
    unsigned char m_LastBlock[kBlockBytes]; // byte 0 carries the bad-CRC mark once logged
    unsigned char m_StatusBlock[kBlockBytes];
    std::string m_StatusText;
    std::string m_NavText;
    std::string m_IFMatrixText; // nothing fills it
    std::string m_PowerText;
    std::string m_TempText;
    std::string m_MailboxText; // the four parts together, built by whoever shows it
    std::string m_KText;
    std::string m_LText;
    std::string m_MText;
    std::string m_NText;
    std::string m_RawText;

    // The time that names the day's log file, read once per logged block.
    std::function<std::time_t()> m_Clock;
    // The folder the daily logs go to; empty: the current directory.
    std::string m_LogFolder;

    // The log file the latest logged block went to and, when it could not be written, the
    // reason as an errno value (0 when it was).
    std::string m_LastLogName;
    int m_nLastLogError = 0;

private:
    bool LogLastBlock(bool bCrcOk);
};
