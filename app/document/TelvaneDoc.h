// The receiver application's one document: the receiver switches, the texts of the seven
// text tabs, the receiver state text and the text panel's font and colours. The blocks'
// copies, renderings and raw logs come from the telemetry library (CTelemetryTexts), which
// the headless receiver shares.
//
// Plain C++ with no user-interface type, so the window and the tests share it. Only one
// thread uses a document; it takes no lock.
#pragma once

#include "CodedFrameList.h"
#include "ReceivedRecord.h"
#include "TelemetryTexts.h"

#include <cstdint>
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

class CTelvaneDoc : public CTelemetryTexts
{
public:
    // Tab indices whose text the document holds; 8, the Signal tab, shows the plot.
    enum ETab
    {
        kTabStatus = 0,
        kTabNavigation = 1,
        kTabIFMatrix = 2,
        kTabPower = 3,
        kTabTemperature = 4,
        kTabMailbox = 5,
        kTabRawData = 6,
        kTabCoded = 7,
        kTabSignal = 8
    };

    // The text tabs' size in points before the operator chooses another.
    static constexpr int kDefaultTextPoints = 10;

    // Starts with the new-document values, so a document that never sees OnNewDocument
    // (opened from a file, or used by a headless tool) is still well defined.
    CTelvaneDoc();

    // Resets the switches, font, colours and state text and empties the block texts; the
    // Status text and both block copies are kept. Always succeeds.
    bool OnNewDocument();

    // CTelemetryTexts::ProcessBlock, remembering which tab texts now show a block whose
    // CRC failed (only possible with "Use CRC" off) or one that passed only once
    // nRepairedBits of its bit decisions were flipped.
    bool ProcessBlock(const unsigned char* pBlock, int bCrcOk, int nRepairedBits = 0);
    // Empties the block texts (CTelemetryTexts::ClearData), their marks, the coded frames
    // and the record of what was received.
    void ClearData();

    // A copy of the text of tab m_nCurrentTab, headed by kBadBlockMark when the tab shows a
    // block whose CRC failed, or by RepairedMark for a repaired one; the Raw Data tab ends
    // with the last coded frame's hex dump. Empty for any index outside 0..7.
    std::string GetTabText();
    static constexpr const char* kBadBlockMark =
        "*** BAD CRC: this block failed its check and may hold wrong data ***\n";
    // "*** REPAIRED: 1 bit flipped to pass the CRC ***\n"; empty for nBits 0.
    static std::string RepairedMark(int nBits);

    CCodedFrameList m_CodedFrames;
    // Every block and coded frame since the last ClearData, for an export.
    CReceivedRecord m_Received;

    int m_bUseCrc; // read by the view only: drop blocks with a bad CRC
    std::string m_StateText;
    int m_nCurrentTab;
    SLogFont m_LogFont;
    uint32_t m_BackColor; // red in the low byte, then green, blue
    uint32_t m_TextColor;

private:
    // Which texts were last rendered from a bad block; the Mailbox's four parts each.
    bool m_bBadStatus = false;
    bool m_bBadRaw = false;
    bool m_bBadMailbox[4] = {};
    // Bits flipped in the block each text was last rendered from.
    int m_nRepairedStatus = 0;
    int m_nRepairedRaw = 0;
    int m_nRepairedMailbox[4] = {};
};
