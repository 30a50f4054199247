/*
 * Drives CTelvaneDoc with synthetic blocks and checks the texts, stored blocks, tab output and
 * defaults that result. MakeBlock builds a block from a type byte and a seed, ProcessBlock takes
 * it in, and the expected text is rebuilt from the same bytes with Lines and the header constants.
 * Tables of cases cover the type dispatch and the bad and repaired marks, while single tests cover
 * sequences of blocks, ClearData and OnNewDocument. GetTabText depends on m_nCurrentTab, so tests
 * set that before reading a tab.
 */
#include "TelvaneDoc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

using Block = std::array<unsigned char, 514>;

// The headers are compared character for character, uneven patterns included. This one and the
// event header are both 66 characters long with their two line feeds, an offset the tests below
// rely on.
const std::string kMain = "+=+=+=+=+=+=+=+=+=+=  M A I N    S T A T U S  +=+=+=+=+=+=+=+=+=\n\n";
const std::string kEvent = "+=+=+=+=+=+=+=+=+=+  E V E N T    S T A T U S  +=+=+=+=+=+=+=+=+\n\n";
const std::string kNav = "+=+=+=+=+=+=+=+=+=+=  N A V I G A T I O N   +=+=+=+=+=+=+=+=+=+=\n\n";
const std::string kTemp = "+=+=+=+=+=++=+=+=  T E M P E R A T U R E S  +=+=+=+=+=+=+=+=+=+=\n\n";
const std::string kPower = "+=+=+=+=+=++=+=+=+=+=+=+  P O W E R  +=+=+=+=+=+=+=+=+=+=+=+=+=+\n\n";

// The seed shifts every byte after the first, so blocks with different seeds differ throughout and
// a stale copy cannot pass for a new one. Values wrap at 256: with seed 3, byte 20 is 3 + 260 + 5
// = 268, stored as 12.
Block MakeBlock(unsigned char type, unsigned char seed = 0)
{
    Block block;
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(seed + i * 13 + 5);
    block[0] = type;
    return block;
}

// The explicit length keeps zero bytes, at which a plain C string would end.
std::string Chars(const unsigned char* pBytes, size_t nBytes)
{
    return std::string(reinterpret_cast<const char*>(pBytes), nBytes);
}

// nLines lines of 64 bytes from the block, each ending in a line feed.
std::string Lines(const Block& block, int nLines)
{
    // Each line adds 65 characters: 4 lines make the 260 of a status text, 8 lines the 520 of a
    // mailbox part. Eight lines use bytes 0 to 511 and so leave out the two CRC bytes.
    std::string text;
    for (int nLine = 0; nLine < nLines; ++nLine)
        text += Chars(block.data() + nLine * 64, 64) + "\n";
    return text;
}

// Compares all 514 bytes, CRC included, so pA must point to at least that many.
bool SameBytes(const unsigned char* pA, const Block& b)
{
    return std::memcmp(pA, b.data(), b.size()) == 0;
}

bool AllZero(const unsigned char* pBytes)
{
    return SameBytes(pBytes, Block{});
}

// One row of the dispatch table: the type byte and switches going in, and what may change as a
// result.
struct SDispatchCase
{
    const char* pName;
    unsigned char type;
    int bUseABlocks;
    int bUseEBlocks;
    const std::string* pStatusHeader; // null: the Status text stays as it was
    bool bStatusBlock;                // kept as status block, headers set
    char mailboxPart;                 // 'K'..'N', or 0 for none
};

// Carries no state of its own; each case builds a fresh document.
class ProcessBlockDispatch : public ::testing::TestWithParam<SDispatchCase>
{
};

TEST_P(ProcessBlockDispatch, RendersOnlyWhatTheTypeAndSwitchesCallFor)
{
    const SDispatchCase& c = GetParam();
    CTelvaneDoc doc;
    doc.m_bUseABlocks = c.bUseABlocks;
    doc.m_bUseEBlocks = c.bUseEBlocks;
    // A recognisable old text tells "left alone" apart from "emptied".
    doc.m_StatusText = "earlier status";
    const Block block = MakeBlock(c.type, 3);

    EXPECT_FALSE(doc.ProcessBlock(block.data(), 1));

    // Holds for every type, recognised or not: the last block and the raw dump are updated before
    // the type is looked at.
    EXPECT_TRUE(SameBytes(doc.m_LastBlock, block));
    EXPECT_EQ(doc.m_RawText.substr(0, 5), "adr- ");
    // Row 1F0 starts at byte 496 and is the last row of the 512 data bytes, so finding it shows
    // the dump runs to the end.
    EXPECT_NE(doc.m_RawText.find("\n1F0-"), std::string::npos);

    if (c.pStatusHeader)
    {
        // The two-byte numbers are low byte first and signed, and no field is checked for range.
        // With seed 3, bytes 428 and 429 are 196 and 209, so 196 + 256 * 209 = 53700 prints as day
        // -11836, and the hour byte 427 prints as 183. The widths in the format are minimums, so
        // larger values push the line wider rather than being cut.
        char timeLine[100];
        std::snprintf(
            timeLine, sizeof timeLine,
            "\nAMSAT Day = %-5d  Time = %02d:%02d:%02d.%02dUTC  Orbit# = %-5d  MA = %3d\n",
            static_cast<int16_t>(block[428] + 256 * block[429]), block[427], block[426], block[425],
            block[424], static_cast<int16_t>(block[422] + 256 * block[423]), block[421]);
        EXPECT_EQ(doc.m_StatusText, *c.pStatusHeader + Lines(block, 4) + timeLine);
    }
    else
        EXPECT_EQ(doc.m_StatusText, "earlier status");

    if (c.bStatusBlock)
    {
        // The block is kept and the three headers are set even when a switch or a marked type byte
        // stops the Status text from being rendered.
        EXPECT_TRUE(SameBytes(doc.m_StatusBlock, block));
        EXPECT_EQ(doc.m_NavText, kNav);
        EXPECT_EQ(doc.m_TempText, kTemp);
        EXPECT_EQ(doc.m_PowerText, kPower);
    }
    else
    {
        EXPECT_TRUE(AllZero(doc.m_StatusBlock));
        EXPECT_EQ(doc.m_NavText, "");
        EXPECT_EQ(doc.m_TempText, "");
        EXPECT_EQ(doc.m_PowerText, "");
    }

    // All four parts are checked in every case, so a block that lands in a second part, or in the
    // wrong one, fails. A mailboxPart of 0 matches no letter and expects all four empty.
    const std::pair<char, const std::string*> parts[] = {
        {'K', &doc.m_KText}, {'L', &doc.m_LText}, {'M', &doc.m_MText}, {'N', &doc.m_NText}};
    for (const auto& [letter, pText] : parts)
        EXPECT_EQ(*pText, letter == c.mailboxPart ? Lines(block, 8) : "") << letter;
    EXPECT_EQ(doc.m_IFMatrixText, "");
}

// The marked types are the letters with the top bit set: 'A' is 0x41, so 0xC1. The dispatch drops
// that bit, but Status rendering compares the full byte; hence a marked 'A' is stored without
// being rendered, while a marked 'K' still fills its mailbox part. 0x00 and 0x80 both reduce to
// zero and match nothing.
const SDispatchCase kDispatchCases[] = {
    {"MainStatus", 'A', 1, 1, &kMain, true, 0},
    {"MainStatusSwitchedOff", 'A', 0, 1, nullptr, true, 0},
    {"EventStatus", 'E', 1, 1, &kEvent, true, 0},
    {"EventStatusSwitchedOff", 'E', 1, 0, nullptr, true, 0},
    {"EventStatusWithMainOff", 'E', 0, 1, &kEvent, true, 0},
    {"MainStatusWithEventOff", 'A', 1, 0, &kMain, true, 0},
    {"MarkedMainStatus", 0xC1, 1, 1, nullptr, true, 0},
    {"MarkedEventStatus", 0xC5, 1, 1, nullptr, true, 0},
    {"MailboxK", 'K', 1, 1, nullptr, false, 'K'},
    {"MailboxL", 'L', 1, 1, nullptr, false, 'L'},
    {"MailboxM", 'M', 1, 1, nullptr, false, 'M'},
    {"MailboxN", 'N', 1, 1, nullptr, false, 'N'},
    {"MarkedMailboxK", 0xCB, 1, 1, nullptr, false, 'K'},
    {"OtherLetter", 'B', 1, 1, nullptr, false, 0},
    {"LowerCaseA", 'a', 1, 1, nullptr, false, 0},
    {"ZeroType", 0x00, 1, 1, nullptr, false, 0},
    {"TopBitOnly", 0x80, 1, 1, nullptr, false, 0},
};

// GoogleTest takes the returned string as the case's name, so each pName must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, ProcessBlockDispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// Guards against building the Status text through C strings, which would cut it at the first zero
// byte.
TEST(ProcessBlock, KeepsAZeroByteOfAStatusBlockInTheText)
{
    CTelvaneDoc doc;
    Block block = MakeBlock('A');
    block[100] = 0;
    doc.ProcessBlock(block.data(), 1);
    // 66 header characters and 260 of block lines, with the time line after them. Stopping here on
    // a short text keeps the index below within bounds.
    ASSERT_GT(doc.m_StatusText.size(), 66u + 260u);
    EXPECT_EQ(doc.m_StatusText[66 + 100 + 1], '\0'); // one line feed after byte 63
    EXPECT_EQ(doc.m_StatusText.substr(66, 260), Lines(block, 4));
}

// The switch governs rendering only: the later main block still replaces m_StatusBlock, while the
// text goes on showing the earlier one until the event block overwrites it.
TEST(ProcessBlock, SwitchingMainOffKeepsTheStatusTextUntilAnEventBlock)
{
    CTelvaneDoc doc;
    const Block main = MakeBlock('A', 1);
    doc.ProcessBlock(main.data(), 1);
    const std::string mainText = doc.m_StatusText;
    ASSERT_EQ(mainText.substr(0, 66), kMain);

    doc.m_bUseABlocks = 0;
    const Block laterMain = MakeBlock('A', 2);
    doc.ProcessBlock(laterMain.data(), 1);
    EXPECT_EQ(doc.m_StatusText, mainText);
    EXPECT_TRUE(SameBytes(doc.m_StatusBlock, laterMain));

    const Block event = MakeBlock('E', 3);
    doc.ProcessBlock(event.data(), 1);
    EXPECT_EQ(doc.m_StatusText.substr(0, 66), kEvent);
    EXPECT_EQ(doc.m_StatusText.substr(66, 260), Lines(event, 4));
}

TEST(ProcessBlock, OtherBlocksLeaveTheStatusBlockAndTextsAlone)
{
    CTelvaneDoc doc;
    const Block status = MakeBlock('E', 1);
    doc.ProcessBlock(status.data(), 1);
    const std::string statusText = doc.m_StatusText;
    const Block mailbox = MakeBlock('K', 2);
    doc.ProcessBlock(mailbox.data(), 1);
    // 'Q' belongs to no group, so only the last block and the raw dump may follow it.
    const Block other = MakeBlock('Q', 3);
    doc.ProcessBlock(other.data(), 1);

    EXPECT_TRUE(SameBytes(doc.m_LastBlock, other));
    EXPECT_TRUE(SameBytes(doc.m_StatusBlock, status));
    EXPECT_EQ(doc.m_StatusText, statusText);
    EXPECT_EQ(doc.m_KText, Lines(mailbox, 8));
    EXPECT_EQ(doc.m_NavText, kNav);
}

// The bad-CRC mark is set in byte 0 as part of logging, so with logging off the stored type byte
// stays a plain 'L'. The bad block is still rendered into its mailbox part.
TEST(ProcessBlock, BadBlockWithLoggingOffIsNeitherMarkedNorLogged)
{
    CTelvaneDoc doc;
    const Block block = MakeBlock('L', 4);
    EXPECT_FALSE(doc.ProcessBlock(block.data(), 0));
    EXPECT_TRUE(SameBytes(doc.m_LastBlock, block));
    EXPECT_EQ(doc.m_LText, Lines(block, 8));
}

TEST(ProcessBlock, RawTextDumpsTheLatestBlock)
{
    CTelvaneDoc doc;
    Block block = MakeBlock('X');
    // Byte 0x10 opens the second row of 16 and byte 0x18 its second half, after the wider gap.
    // Byte 0x14 is 20 * 13 + 5 = 265, stored as 9, so the row also needs the leading zero of
    // "[09]".
    block[0x10] = 0x41;
    block[0x18] = 0x49;
    doc.ProcessBlock(block.data(), 1);
    char expected[80];
    std::snprintf(expected, sizeof expected,
                  "\n010-[41][%02X][%02X][%02X][%02X][%02X][%02X][%02X]  [49]", block[0x11],
                  block[0x12], block[0x13], block[0x14], block[0x15], block[0x16], block[0x17]);
    EXPECT_NE(doc.m_RawText.find(expected), std::string::npos) << doc.m_RawText;
}

// A bad block shown with "Use CRC" off heads the tabs it fills with the mark, and only
// those; a good block of the same kind takes the mark away again.
struct SBadMarkCase
{
    unsigned char type;
    int nTab;      // a tab the block fills
    int nOtherTab; // a tab it leaves alone
};

class BadBlockMark : public ::testing::TestWithParam<SBadMarkCase>
{
};

TEST_P(BadBlockMark, HeadsTheTabsTheBadBlockFillsUntilAGoodOneReplacesIt)
{
    const SBadMarkCase& c = GetParam();
    CTelvaneDoc doc;
    const std::string mark = CTelvaneDoc::kBadBlockMark;
    // Gives the other tab good content first: 'N' fills the mailbox, 'A' the Status tab. The
    // mark's absence there is then checked on a filled tab, not an empty one.
    doc.ProcessBlock(MakeBlock(c.nOtherTab == CTelvaneDoc::kTabMailbox ? 'N' : 'A', 1).data(), 1);
    doc.ProcessBlock(MakeBlock(c.type, 2).data(), 0);
    doc.m_nCurrentTab = c.nTab;
    const std::string bad = doc.GetTabText();
    // The mark must stand at the very start, ahead of the tab's own text.
    EXPECT_EQ(bad.compare(0, mark.size(), mark), 0) << bad;
    doc.m_nCurrentTab = c.nOtherTab;
    EXPECT_EQ(doc.GetTabText().find(mark), std::string::npos);

    doc.ProcessBlock(MakeBlock(c.type, 3).data(), 1);
    doc.m_nCurrentTab = c.nTab;
    EXPECT_EQ(doc.GetTabText().find(mark), std::string::npos);
}

// Every block fills the raw data tab, so 'E' and 'X' can both be checked there. 'X' fills nothing
// else, which leaves the earlier Status text unmarked.
const SBadMarkCase kBadMarkCases[] = {
    {'A', CTelvaneDoc::kTabStatus, CTelvaneDoc::kTabMailbox},
    {'E', CTelvaneDoc::kTabRawData, CTelvaneDoc::kTabMailbox},
    {'L', CTelvaneDoc::kTabMailbox, CTelvaneDoc::kTabStatus},
    {'X', CTelvaneDoc::kTabRawData, CTelvaneDoc::kTabStatus},
};
INSTANTIATE_TEST_SUITE_P(Types, BadBlockMark, ::testing::ValuesIn(kBadMarkCases));

// A repaired block heads the tabs it fills with the number of bits flipped, and only
// those; a block taken as received takes the mark away, and a bad block is never repaired.
class RepairedMark : public ::testing::TestWithParam<SBadMarkCase>
{
};

TEST_P(RepairedMark, HeadsTheTabsTheRepairedBlockFillsUntilAnotherReplacesIt)
{
    const SBadMarkCase& c = GetParam();
    for (const int nBits : {1, 2})
    {
        // A new document for each count keeps the mark of the previous round from showing up in
        // this one.
        CTelvaneDoc doc;
        doc.ProcessBlock(MakeBlock(c.nOtherTab == CTelvaneDoc::kTabMailbox ? 'N' : 'A', 1).data(),
                         1);
        doc.ProcessBlock(MakeBlock(c.type, 2).data(), 1, nBits);
        const std::string mark = CTelvaneDoc::RepairedMark(nBits);
        // The trailing space matters: "1 bit " does not match "1 bits", so both singular and
        // plural are pinned down.
        EXPECT_NE(mark.find(std::to_string(nBits) + (nBits == 1 ? " bit " : " bits ")),
                  std::string::npos)
            << mark;
        doc.m_nCurrentTab = c.nTab;
        const std::string repaired = doc.GetTabText();
        EXPECT_EQ(repaired.compare(0, mark.size(), mark), 0) << repaired;
        doc.m_nCurrentTab = c.nOtherTab;
        // Looks for the word alone, so a mark with any bit count would be caught.
        EXPECT_EQ(doc.GetTabText().find("REPAIRED"), std::string::npos);

        doc.ProcessBlock(MakeBlock(c.type, 3).data(), 1, 0);
        doc.m_nCurrentTab = c.nTab;
        EXPECT_EQ(doc.GetTabText().find("REPAIRED"), std::string::npos);
        doc.m_bUseCrc = 0;
        // Passes a repair count along with a bad verdict: the verdict wins, and the tab carries
        // the bad mark instead. The current tab is still c.nTab here.
        doc.ProcessBlock(MakeBlock(c.type, 4).data(), 0, nBits);
        EXPECT_EQ(doc.GetTabText().find("REPAIRED"), std::string::npos);
        EXPECT_EQ(doc.GetTabText().find(CTelvaneDoc::kBadBlockMark), 0u);
    }
    // Nothing flipped means no mark at all, not one that reads "0 bits".
    EXPECT_EQ(CTelvaneDoc::RepairedMark(0), "");
}
INSTANTIATE_TEST_SUITE_P(Types, RepairedMark, ::testing::ValuesIn(kBadMarkCases));

// The mailbox shows up to four blocks at once, so a good 'M' must not clear the mark that 'K'
// brought. Only after ClearData has dropped the bad part does the same 'M' show unmarked.
TEST(BadBlockMark, MailboxKeepsTheMarkWhileAnyOfItsPartsCameFromABadBlock)
{
    CTelvaneDoc doc;
    doc.m_nCurrentTab = CTelvaneDoc::kTabMailbox;
    doc.ProcessBlock(MakeBlock('K', 1).data(), 0);
    doc.ProcessBlock(MakeBlock('M', 2).data(), 1);
    EXPECT_EQ(doc.GetTabText().find(CTelvaneDoc::kBadBlockMark), 0u);
    doc.ClearData();
    doc.ProcessBlock(MakeBlock('M', 2).data(), 1);
    EXPECT_EQ(doc.GetTabText().find(CTelvaneDoc::kBadBlockMark), std::string::npos);
}

TEST(GetTabText, ConcatenatesTheMailboxPartsInLetterOrder)
{
    CTelvaneDoc doc;
    const Block k = MakeBlock('K', 1), l = MakeBlock('L', 2), m = MakeBlock('M', 3),
                n = MakeBlock('N', 4);
    // Fed in reverse, so text joined in order of arrival would fail.
    for (const Block* pBlock : {&n, &m, &l, &k})
        doc.ProcessBlock(pBlock->data(), 1);

    doc.m_nCurrentTab = 5;
    const std::string expected = Lines(k, 8) + Lines(l, 8) + Lines(m, 8) + Lines(n, 8);
    EXPECT_EQ(doc.GetTabText(), expected);
    // Reading the tab also stores the joined text in m_MailboxText; ProcessBlock fills only the
    // separate parts.
    EXPECT_EQ(doc.m_MailboxText, expected);
    EXPECT_EQ(expected.size(), 4u * 520u);

    // A newer part replaces its predecessor only.
    const Block newerL = MakeBlock('L', 9);
    doc.ProcessBlock(newerL.data(), 1);
    EXPECT_EQ(doc.GetTabText(), Lines(k, 8) + Lines(newerL, 8) + Lines(m, 8) + Lines(n, 8));
}

// A missing part leaves no gap or placeholder in the joined text.
TEST(GetTabText, MailboxShowsOnlyThePartsReceived)
{
    CTelvaneDoc doc;
    const Block m = MakeBlock('M', 3);
    doc.ProcessBlock(m.data(), 1);
    doc.m_nCurrentTab = 5;
    EXPECT_EQ(doc.GetTabText(), Lines(m, 8));
}

// The texts are set directly, without any block, so only the choice of tab is under test. Tab 5 is
// joined from its four parts, and tab 7 gives nothing even though m_StateText is filled.
TEST(GetTabText, ReturnsTheTextOfTheCurrentTabAndNothingOutside0To7)
{
    CTelvaneDoc doc;
    doc.m_StatusText = "status";
    doc.m_NavText = "nav";
    doc.m_IFMatrixText = "matrix";
    doc.m_PowerText = "power";
    doc.m_TempText = "temp";
    doc.m_KText = "k";
    doc.m_LText = "l";
    doc.m_MText = "m";
    doc.m_NText = "n";
    doc.m_RawText = "raw";
    doc.m_StateText = "state";

    const std::pair<int, std::string> cases[] = {
        {0, "status"}, {1, "nav"}, {2, "matrix"}, {3, "power"}, {4, "temp"}, {5, "klmn"},
        {6, "raw"},    {7, ""},    {8, ""},       {-1, ""},     {100, ""}};
    for (const auto& [nTab, expected] : cases)
    {
        doc.m_nCurrentTab = nTab;
        EXPECT_EQ(doc.GetTabText(), expected) << "tab " << nTab;
    }
}

// Callers may change what they get without touching the document's own text.
TEST(GetTabText, ReturnsACopy)
{
    CTelvaneDoc doc;
    doc.m_RawText = "raw";
    doc.m_nCurrentTab = 6;
    std::string text = doc.GetTabText();
    text += "changed";
    EXPECT_EQ(doc.m_RawText, "raw");
}

TEST(ClearData, EmptiesTheBlockTextsButKeepsStatusStateAndBlocks)
{
    CTelvaneDoc doc;
    const Block status = MakeBlock('A', 1);
    doc.ProcessBlock(status.data(), 1);
    const Block mailbox = MakeBlock('N', 2);
    doc.ProcessBlock(mailbox.data(), 1);
    doc.m_nCurrentTab = 5;
    // Called for its side effect: it fills m_MailboxText, which would otherwise be empty before
    // ClearData and prove nothing.
    doc.GetTabText();
    doc.m_IFMatrixText = "matrix";
    doc.m_StateText = "Reading Block";
    const std::string statusText = doc.m_StatusText;
    ASSERT_FALSE(statusText.empty());

    doc.ClearData();

    for (const std::string* pText : {&doc.m_NavText, &doc.m_IFMatrixText, &doc.m_PowerText,
                                     &doc.m_TempText, &doc.m_MailboxText, &doc.m_KText,
                                     &doc.m_LText, &doc.m_MText, &doc.m_NText, &doc.m_RawText})
        EXPECT_EQ(*pText, "");
    EXPECT_EQ(doc.m_StatusText, statusText);
    EXPECT_EQ(doc.m_StateText, "Reading Block");
    EXPECT_TRUE(SameBytes(doc.m_StatusBlock, status));
    EXPECT_TRUE(SameBytes(doc.m_LastBlock, mailbox));
}

// Shared by the tests of a fresh document and of OnNewDocument. It leaves out the Status text, the
// current tab and the two stored blocks, because a reset keeps those and their values differ
// between the callers.
void ExpectNewDocumentValues(const CTelvaneDoc& doc)
{
    EXPECT_EQ(doc.m_bLogToFile, 0);
    EXPECT_EQ(doc.m_bUseCrc, 1);
    EXPECT_EQ(doc.m_bUseEBlocks, 1);
    EXPECT_EQ(doc.m_bUseABlocks, 1);
    EXPECT_EQ(doc.m_StateText, "Initializing");

    const SLogFont& font = doc.m_LogFont;
    EXPECT_EQ(font.height, -10);
    EXPECT_EQ(font.width, 0);
    EXPECT_EQ(font.escapement, 0);
    EXPECT_EQ(font.orientation, 0);
    EXPECT_EQ(font.weight, 0);
    EXPECT_EQ(font.italic, 0);
    EXPECT_EQ(font.underline, 0);
    EXPECT_EQ(font.strikeOut, 0);
    EXPECT_EQ(font.charSet, 0);
    EXPECT_EQ(font.outPrecision, 4);
    EXPECT_EQ(font.clipPrecision, 0);
    EXPECT_EQ(font.quality, 2);
    EXPECT_EQ(font.pitchAndFamily, 0x22);
    char face[32] = "Courier New"; // the rest of the name zeroed
    // Compares all 32 bytes, so leftovers of an earlier, longer name after the terminator are
    // found.
    EXPECT_EQ(std::memcmp(font.faceName, face, sizeof face), 0);

    EXPECT_EQ(doc.m_BackColor, 0u);
    // The lowest byte is red, the next green, then blue, so pure green is 255 * 256 = 65280.
    EXPECT_EQ(doc.m_TextColor & 0xFF, 0u) << "red";
    EXPECT_EQ((doc.m_TextColor >> 8) & 0xFF, 255u) << "green";
    EXPECT_EQ(doc.m_TextColor >> 16, 0u) << "blue";
    EXPECT_EQ(doc.m_TextColor, 65280u);

    for (const std::string* pText : {&doc.m_NavText, &doc.m_IFMatrixText, &doc.m_PowerText,
                                     &doc.m_TempText, &doc.m_MailboxText, &doc.m_KText,
                                     &doc.m_LText, &doc.m_MText, &doc.m_NText, &doc.m_RawText})
        EXPECT_EQ(*pText, "");
}

TEST(CTelvaneDoc, StartsWithTheNewDocumentValuesAndEmptyTexts)
{
    const CTelvaneDoc doc;
    ExpectNewDocumentValues(doc);
    EXPECT_EQ(doc.m_StatusText, "");
    EXPECT_TRUE(AllZero(doc.m_LastBlock));
    EXPECT_TRUE(AllZero(doc.m_StatusBlock));
    EXPECT_EQ(doc.m_nCurrentTab, CTelvaneDoc::kTabSignal);
}

TEST(OnNewDocument, ResetsSwitchesFontColoursAndTextsButKeepsStatusTabAndBlocks)
{
    CTelvaneDoc doc;
    const Block status = MakeBlock('A', 1);
    doc.ProcessBlock(status.data(), 1);
    const Block mailbox = MakeBlock('K', 2);
    doc.ProcessBlock(mailbox.data(), 1);
    const std::string statusText = doc.m_StatusText;

    doc.m_bLogToFile = 1;
    doc.m_bUseCrc = 0;
    doc.m_bUseEBlocks = 0;
    doc.m_bUseABlocks = 0;
    doc.m_StateText = "Reading Block";
    // Overwrites every byte of the font, so a field the reset forgets cannot keep its right value
    // by chance.
    std::memset(&doc.m_LogFont, 0x5A, sizeof doc.m_LogFont);
    doc.m_BackColor = 0x123456;
    doc.m_TextColor = 0xFFFFFF;
    doc.m_IFMatrixText = "matrix";
    doc.m_nCurrentTab = 3;

    EXPECT_TRUE(doc.OnNewDocument());

    ExpectNewDocumentValues(doc);
    EXPECT_EQ(doc.m_StatusText, statusText);
    EXPECT_EQ(doc.m_nCurrentTab, 3);
    EXPECT_TRUE(SameBytes(doc.m_StatusBlock, status));
    EXPECT_TRUE(SameBytes(doc.m_LastBlock, mailbox));
}

} // namespace
