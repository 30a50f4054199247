/*
 * Checks LookupEngineError, which turns an engine error code into a status number and a text for
 * the host. kListed holds the expected rows: one test looks each of them up, and IsListed keeps
 * them out of the sweep that expects status 33 and "Unknown Error". The other tests pin details
 * that an edit of the table could disturb, such as a line break, a trailing blank, the longest
 * text and the range of statuses.
 */
#include "worker/ErrorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Several codes can share a status: 13 to 19 all give 31, and 7 and 100 both give 10, so a status
// can't be turned back into its code.
struct SRow
{
    int nCode;
    int nStatus;
    const char* pszText;
};

// Every code the table lists, with the status and text the host must get.
const SRow kListed[] = {
    {0, 0, ""},
    {2, 21, "Bad Device ID\nIs Soundcard Present?"},
    {3, 22, "Driver failed enable"},
    {4, 23, "Device already allocated"},
    {5, 24, "Device handle is invalid"},
    {6, 25, "No device driver present"},
    {7, 10, "Memory Allocation error"},
    {8, 26, "Function isn't supported"},
    {9, 27, "Error value out of range"},
    {10, 28, "Invalid flag passed"},
    {11, 29, "Invalid parameter passed"},
    {12, 30, "Handle being used"},
    {13, 31, "Registry error"},
    {14, 31, "Registry error"},
    {15, 31, "Registry error"},
    {16, 31, "Registry error"},
    {17, 31, "Registry error"},
    {18, 31, "Registry error"},
    {19, 31, "Registry error"},
    {20, 32, "driver does not call DriverCallback"},
    {32, 17, "Card doesn't support 16bit, 8000Hz, Mono format"},
    {33, 18, "still something playing"},
    {34, 19, "header not prepared "},
    {35, 20, "device is synchronous"},
    {100, 10, "Memory Allocation error"},
    {111, 11, "Tried to read and soundcard is not open"},
    {112, 12, "Input buffers overflowed"},
    {113, 13, "Timed out waiting for input buffers"},
    {114, 14, "Tried to write and soundcard is not open"},
    {115, 15, "Output buffers Underflowed"},
    {116, 16, "Timed out waiting for output buffers"},
};

bool IsListed(int nCode)
{
    for (const SRow& row : kListed)
    {
        if (row.nCode == nCode)
            return true;
    }
    return false;
}

TEST(ErrorTable, MapsEveryListedCodeToItsStatusAndText)
{
    for (const SRow& row : kListed)
    {
        SCOPED_TRACE("code " + std::to_string(row.nCode));
        const SEngineError error = LookupEngineError(row.nCode);
        EXPECT_EQ(error.nStatus, row.nStatus);
        ASSERT_NE(error.pszText, nullptr);
        EXPECT_STREQ(error.pszText, row.pszText);
    }
}

TEST(ErrorTable, MapsEveryOtherCodeToUnknownError)
{
    // INT_MIN, -1000, 1000, 65535 and INT_MAX lie outside the sweep below; the other four fall
    // inside it and are simply looked up twice.
    std::vector<int> codes = {INT_MIN, -1000, -5, -1, 117, 200, 1000, 65535, INT_MAX};
    // Adds the gaps between listed codes, such as 1, 21 to 31 and 36 to 99. Codes 101 to 105 are
    // among them: they have kErrWave names but no row, so they must come out as unknown.
    for (int nCode = -20; nCode <= 300; ++nCode)
    {
        if (!IsListed(nCode))
            codes.push_back(nCode);
    }
    for (int nCode : codes)
    {
        SCOPED_TRACE("code " + std::to_string(nCode));
        const SEngineError error = LookupEngineError(nCode);
        EXPECT_EQ(error.nStatus, 33);
        ASSERT_NE(error.pszText, nullptr);
        EXPECT_STREQ(error.pszText, "Unknown Error");
    }
}

TEST(ErrorTable, BadDeviceTextIsTwoLines)
{
    const std::string text = LookupEngineError(2).pszText;
    const size_t nBreak = text.find('\n');
    // Without a break the test has to end here: npos + 1 wraps to 0, and the next search would
    // start again at the front.
    ASSERT_NE(nBreak, std::string::npos);
    EXPECT_EQ(text.find('\n', nBreak + 1), std::string::npos);
    EXPECT_EQ(text.substr(0, nBreak), "Bad Device ID");
    EXPECT_EQ(text.substr(nBreak + 1), "Is Soundcard Present?");
}

TEST(ErrorTable, UnpreparedHeaderTextEndsInABlank)
{
    const std::string text = LookupEngineError(34).pszText;
    // back() on an empty string is undefined, so an empty text must end the test first.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ' ');
}

TEST(ErrorTable, LongestTextHas47Characters)
{
    // The longest is the text of code 32. strlen leaves out the terminating null, and so does
    // kMaxEngineErrorText: a buffer for a terminated text needs 48 characters.
    size_t nLongest = 0;
    for (int nCode = -20; nCode <= 300; ++nCode)
        nLongest = std::max(nLongest, std::strlen(LookupEngineError(nCode).pszText));
    EXPECT_EQ(nLongest, 47u);
    EXPECT_EQ(kMaxEngineErrorText, 47);
}

TEST(ErrorTable, ErrorStatusesNeverCollideWithRunningStatuses)
{
    for (int nCode = -20; nCode <= 300; ++nCode)
    {
        SCOPED_TRACE("code " + std::to_string(nCode));
        const int nStatus = LookupEngineError(nCode).nStatus;
        if (nCode == 0)
        {
            EXPECT_EQ(nStatus, 0);
        }
        else
        {
            EXPECT_GE(nStatus, 10);
            EXPECT_LE(nStatus, 33);
        }
    }
}

TEST(ErrorTable, NamedCodesHaveTheEngineValues)
{
    // The numbers are written out, so renumbering a constant fails here even if the table is
    // changed along with it.
    const std::pair<int, int> codes[] = {
        {kErrNone, 0},           {kErrInvalidParam, 11}, {kErrBadFormat, 32},
        {kErrNoMemory, 100},     {kErrWaveOpen, 101},    {kErrWaveNotRiff, 102},
        {kErrWaveChunk, 103},    {kErrWaveEmpty, 104},   {kErrWaveFormat, 105},
        {kErrNotOpen, 111},      {kErrOverflow, 112},    {kErrTimeout, 113},
        {kErrWriteNotOpen, 114}, {kErrUnderflow, 115},   {kErrWriteTimeout, 116},
    };
    for (const auto& [nConstant, nValue] : codes)
        EXPECT_EQ(nConstant, nValue);
    EXPECT_EQ(kStatusUnknownError, 33);
}

} // namespace
