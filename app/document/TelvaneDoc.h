// The receiver application's one document: the receiver switches, copies of the latest
// block and status block, the texts of the seven text tabs, the receiver state text and the
// text panel's font and colours. It renders every block it is given and, when logging is
// on, appends the block to the day's raw log file.
//
// Plain C++ with no user-interface type, so the window, the headless tools and the tests
// share the same renderings and logs. Only one thread uses a document; it takes no lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// The fields of a Windows logical font, as the text panel expects them.
struct SLogFont
{
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};

class CTelvaneDoc
{
public:
    // A telemetry block: 512 data bytes, byte 0 its type letter, then the CRC high byte first.
    static constexpr int kBlockBytes = 514;

    // Tab indices whose text the document holds; 7, the Signal tab, shows the plot.
    enum ETab
    {
        kTabStatus = 0,
        kTabNavigation = 1,
        kTabIFMatrix = 2,
        kTabPower = 3,
        kTabTemperature = 4,
        kTabMailbox = 5,
        kTabRawData = 6,
        kTabSignal = 7
    };

    // Starts with the new-document values, so a document that never sees OnNewDocument
    // (opened from a file, or used by a headless tool) is still well defined.
    CTelvaneDoc();

    // Resets the switches, font, colours and state text and empties the block texts; the
    // Status text and both block copies are kept. Always succeeds.
    bool OnNewDocument();

    // pBlock: the kBlockBytes bytes of a block; bCrcOk: the engine's verdict (nonzero =
    // good). Renders the block and, when m_bLogToFile is set, logs it. True when logging
    // was on and the block could not be logged; the caller should then turn logging off.
    bool ProcessBlock(const unsigned char* pBlock, int bCrcOk);

    // A copy of the text of tab m_nCurrentTab; empty for any index outside 0..6.
    std::string GetTabText();

    // Empties every block text except the Status text.
    void ClearData();

    int m_bLogToFile;
    int m_bUseCrc; // read by the view only: drop blocks with a bad CRC
    int m_bUseEBlocks;
    int m_bUseABlocks;
    unsigned char m_LastBlock[kBlockBytes]; // byte 0 carries the bad-CRC mark once logged
    unsigned char m_StatusBlock[kBlockBytes];
    std::string m_StateText;
    std::string m_StatusText;
    std::string m_NavText;
    std::string m_IFMatrixText; // nothing fills it
    std::string m_PowerText;
    std::string m_TempText;
    std::string m_MailboxText; // rebuilt from the four parts when its tab is read
    std::string m_KText;
    std::string m_LText;
    std::string m_MText;
    std::string m_NText;
    std::string m_RawText;
    int m_nCurrentTab;
    SLogFont m_LogFont;
    uint32_t m_BackColor; // red in the low byte, then green, blue
    uint32_t m_TextColor;

    // The time that names the day's log file, read once per logged block.
    std::function<std::time_t()> m_Clock;

    // The log file the latest logged block went to and, when it could not be written, the
    // reason as an errno value (0 when it was).
    std::string m_LastLogName;
    int m_nLastLogError = 0;

private:
    bool LogLastBlock(bool bCrcOk);
};
