/*
 * Checks how CTelemetryTexts logs raw blocks to daily files and what it keeps and renders of them.
 * Each fixture test works in its own temporary current directory with a clock it can set, hands
 * blocks to ProcessBlock with 1 for a good CRC or 0 for a bad one, and then reads the files and
 * the public members. ProcessBlock returns true when logging failed. Later tests provoke such
 * failures with a removed directory, a directory in the log's place and a file-size limit; the
 * last ones check the file names alone.
 */
#include "RawLog.h"
#include "TelemetryTexts.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using Block = std::array<unsigned char, 514>;

// Takes the calendar's own numbers and shifts them to what tm holds: years since 1900, months from
// 0. timegm reads the fields as UTC, so the result does not depend on the machine's time zone.
std::time_t Utc(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMinute;
    tm.tm_sec = nSecond;
    return timegm(&tm);
}

// Byte 0 is the type, which decides the text a block is rendered into; the seed makes the other
// bytes differ from block to block, so that swapped or mixed records show up.
Block MakeBlock(unsigned char type, unsigned char seed)
{
    Block block;
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(seed * 31 + i * 7 + 1);
    block[0] = type;
    return block;
}

// The logged form of a block: its 512 data bytes, byte 0 marked when the CRC was bad.
std::string Record(const Block& block, bool bBad = false)
{
    std::string record(reinterpret_cast<const char*>(block.data()), 512);
    if (bBad)
        record[0] = static_cast<char>(record[0] | 0x80);
    return record;
}

// A file that does not exist reads as an empty string, so a missing log fails the comparison with
// a record rather than stopping the test.
std::string ReadFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs each test in a fresh current directory of its own.
class RawLogging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = fs::current_path();
        char pattern[] = "/tmp/telvane-doc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The log names are relative, so the current directory decides where the files go. It
        // belongs to the whole process, which is why TearDown must set it back.
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        m_doc.m_bLogToFile = 1;
        // The clock reads m_now at each call, so a test moves the date by assigning to m_now
        // between blocks.
        m_doc.m_Clock = [this] { return m_now; };
    }
    void TearDown() override
    {
        // Leave the directory before removing it. The error code keeps remove_all from throwing,
        // also when a test has already removed the directory itself.
        fs::current_path(m_home);
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    fs::path m_home;
    fs::path m_dir;
    std::time_t m_now = Utc(2000, 12, 17, 12, 0, 0);
    CTelemetryTexts m_doc;
};

TEST_F(RawLogging, AppendsGoodAndBadBlocksToTheirDailyFilesInOrder)
{
    const Block good1 = MakeBlock('A', 1), bad1 = MakeBlock('K', 2), good2 = MakeBlock('Z', 3),
                bad2 = MakeBlock(0x00, 4);
    EXPECT_FALSE(m_doc.ProcessBlock(good1.data(), 1));
    EXPECT_FALSE(m_doc.ProcessBlock(bad1.data(), 0));
    EXPECT_FALSE(m_doc.ProcessBlock(good2.data(), 1));
    EXPECT_FALSE(m_doc.ProcessBlock(bad2.data(), 0));

    EXPECT_EQ(ReadFile("T001217.raw"), Record(good1) + Record(good2));
    EXPECT_EQ(ReadFile("BadCRC001217.raw"), Record(bad1, true) + Record(bad2, true));
    // The two logs and nothing else: no temporary or additional file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(RawLogging, BadBlockIsMarkedInTheLogAndLastBlockButNotInTheDump)
{
    const Block bad = MakeBlock('M', 5);
    // The type must have its top bit clear, or the mark could not be told from the data.
    ASSERT_EQ(bad[0] & 0x80, 0);
    EXPECT_FALSE(m_doc.ProcessBlock(bad.data(), 0));

    // 'M' is 0x4D and becomes 0xCD in the kept block, while the dump still shows 4D because it
    // does not include the mark.
    EXPECT_EQ(m_doc.m_LastBlock[0], 'M' | 0x80);
    EXPECT_EQ(std::memcmp(m_doc.m_LastBlock + 1, bad.data() + 1, bad.size() - 1), 0);
    EXPECT_EQ(m_doc.m_RawText.substr(m_doc.m_RawText.find("\n000-"), 10), "\n000-[4D][");
    // Rendered after logging, the mailbox part shows the mark on its first character.
    ASSERT_EQ(m_doc.m_MText.size(), 520u);
    EXPECT_EQ(static_cast<unsigned char>(m_doc.m_MText[0]), 'M' | 0x80);
}

TEST_F(RawLogging, LoggedBadStatusBlockIsRenderedAndKeptUnmarked)
{
    const Block bad = MakeBlock('A', 10);
    EXPECT_FALSE(m_doc.ProcessBlock(bad.data(), 0));

    EXPECT_EQ(m_doc.m_LastBlock[0], 'A' | 0x80);
    // The status block is kept whole, all 514 bytes, without the mark that m_LastBlock carries.
    EXPECT_EQ(std::memcmp(m_doc.m_StatusBlock, bad.data(), bad.size()), 0);
    ASSERT_GT(m_doc.m_StatusText.size(), 67u);
    EXPECT_EQ(m_doc.m_StatusText.substr(0, 24), "+=+=+=+=+=+=+=+=+=+=  M ");
    // The header fills characters 0 to 65, so the block's own first byte comes at 66, here
    // unmarked.
    EXPECT_EQ(m_doc.m_StatusText[66], 'A');
    EXPECT_EQ(ReadFile("BadCRC001217.raw"), Record(bad, true));
}

TEST_F(RawLogging, GoodBlockIsLoggedUnmarked)
{
    const Block good = MakeBlock('E', 6);
    EXPECT_FALSE(m_doc.ProcessBlock(good.data(), 1));
    EXPECT_EQ(m_doc.m_LastBlock[0], 'E');
    EXPECT_EQ(ReadFile("T001217.raw"), Record(good));
    EXPECT_FALSE(fs::exists("BadCRC001217.raw"));
}

TEST_F(RawLogging, BlockAfterMidnightUtcStartsTheNextDaysFile)
{
    const Block before = MakeBlock('A', 7), after = MakeBlock('A', 8);
    // Two seconds apart across the end of the year: day, month and year in the name must all
    // change together.
    m_now = Utc(2000, 12, 31, 23, 59, 59);
    EXPECT_FALSE(m_doc.ProcessBlock(before.data(), 1));
    m_now = Utc(2001, 1, 1, 0, 0, 1);
    EXPECT_FALSE(m_doc.ProcessBlock(after.data(), 1));

    EXPECT_EQ(ReadFile("T001231.raw"), Record(before));
    EXPECT_EQ(ReadFile("T010101.raw"), Record(after));
}

TEST_F(RawLogging, KeepsWhatTheDaysFileAlreadyHolds)
{
    const std::string earlier(512, 'x');
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the block is logged.
    std::ofstream("T001217.raw", std::ios::binary) << earlier;
    const Block block = MakeBlock('N', 9);
    EXPECT_FALSE(m_doc.ProcessBlock(block.data(), 1));
    EXPECT_EQ(ReadFile("T001217.raw"), earlier + Record(block));
}

TEST_F(RawLogging, CreatesTheFileReadableByAllWritableByTheOwner)
{
    // With an empty mask the file gets exactly the mode the logger asks for; the user's mask could
    // hide excess bits. The mask is process-wide, so it is put back before anything is checked.
    const mode_t savedMask = umask(0);
    const Block block = MakeBlock('A', 1);
    const bool bFailed = m_doc.ProcessBlock(block.data(), 1);
    umask(savedMask);
    EXPECT_FALSE(bFailed);
    struct stat info;
    ASSERT_EQ(stat("T001217.raw", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(RawLogging, LoggingOffWritesNoFile)
{
    m_doc.m_bLogToFile = 0;
    const Block good = MakeBlock('A', 1), bad = MakeBlock('B', 2);
    EXPECT_FALSE(m_doc.ProcessBlock(good.data(), 1));
    EXPECT_FALSE(m_doc.ProcessBlock(bad.data(), 0));
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(RawLogging, FileThatCannotBeCreatedFailsButTheBlockIsStillRendered)
{
    // The current directory is gone, so no file can be created in it.
    ASSERT_EQ(rmdir(m_dir.c_str()), 0);
    const Block block = MakeBlock('K', 3);
    // The failure is reported, yet the mailbox text (512 bytes and 8 line feeds) and the dump are
    // there.
    EXPECT_TRUE(m_doc.ProcessBlock(block.data(), 1));
    EXPECT_EQ(m_doc.m_KText.size(), 520u);
    EXPECT_NE(m_doc.m_RawText.find("\n1F0-"), std::string::npos);
    EXPECT_TRUE(m_doc.ProcessBlock(block.data(), 0));
}

struct SUnwritableCase
{
    // Becomes part of the test's name, so it must be unique among the cases.
    const char* pName;
    const char* pBlocked; // a directory in the place of this log
    int bCrcOk;
    bool bFails;
};

class UnwritableLog : public RawLogging, public ::testing::WithParamInterface<SUnwritableCase>
{
};

TEST_P(UnwritableLog, ExistingLogThatCannotBeOpenedForWritingFails)
{
    // A directory cannot be opened for writing, not even by root, whom file permissions would not
    // stop.
    ASSERT_TRUE(fs::create_directory(GetParam().pBlocked));
    const Block block = MakeBlock('A', 4);
    EXPECT_EQ(m_doc.ProcessBlock(block.data(), GetParam().bCrcOk), GetParam().bFails);
    EXPECT_TRUE(fs::is_empty(GetParam().pBlocked));
    // The failure names its file and reason, for hosts that say more than "failed".
    EXPECT_EQ(m_doc.m_nLastLogError, GetParam().bFails ? EISDIR : 0);
    if (GetParam().bFails)
    {
        EXPECT_EQ(m_doc.m_LastLogName, GetParam().pBlocked);
    }
}

// Only the log that the block goes to today matters: a blocked good log does not disturb a bad
// block, nor does yesterday's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableLog,
    ::testing::Values(SUnwritableCase{"GoodLogOfToday", "T001217.raw", 1, true},
                      SUnwritableCase{"BadLogOfToday", "BadCRC001217.raw", 0, true},
                      SUnwritableCase{"GoodLogBadBlock", "T001217.raw", 0, false},
                      SUnwritableCase{"BadLogGoodBlock", "BadCRC001217.raw", 1, false},
                      SUnwritableCase{"GoodLogOfYesterday", "T001216.raw", 1, false}),
    [](const auto& info) { return std::string(info.param.pName); });

struct SFullDiskCase
{
    const char* pName;
    rlim_t nLimit; // file-size limit, as if the disk filled up there
};

class FullDisk : public RawLogging, public ::testing::WithParamInterface<SFullDiskCase>
{
};

TEST_P(FullDisk, ShortWriteFailsAndLeavesOnlyWholeRecords)
{
    const Block first = MakeBlock('A', 1), second = MakeBlock('K', 2);
    // Written before the limit is set, so the file already holds 512 bytes when the second block
    // comes.
    ASSERT_FALSE(m_doc.ProcessBlock(first.data(), 1));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered; a lowered hard limit could not be raised again without
    // privileges.
    limited.rlim_cur = GetParam().nLimit;
    // Going past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const bool bFailed = m_doc.ProcessBlock(second.data(), 1);

    // Lifted before the checks, so that the limit does not hit files the test program itself
    // writes, such as its report.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(bFailed);
    // With a limit of 612, 100 bytes of the second record fit; they must be gone again, or each
    // later record would start at an offset that is no multiple of 512.
    EXPECT_EQ(ReadFile("T001217.raw"), Record(first));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         ::testing::Values(SFullDiskCase{"PartOfTheRecordFits", 512 + 100},
                                           SFullDiskCase{"NoRoomAtAll", 512}),
                         [](const auto& info) { return std::string(info.param.pName); });

struct SNameCase
{
    std::time_t tNow;
    const char* pGood;
    const char* pBad;
};

class LogFileName : public ::testing::TestWithParam<SNameCase>
{
};

TEST_P(LogFileName, IsTheUtcDateWithTwoDigitYearMonthAndDay)
{
    EXPECT_EQ(RawLog::FileName(true, GetParam().tNow), GetParam().pGood);
    EXPECT_EQ(RawLog::FileName(false, GetParam().tNow), GetParam().pBad);
}

// The cases cover padded single digits, the last second of a year, a leap day and a turn of the
// century: 2100 gives 00, the same two digits as 2000.
INSTANTIATE_TEST_SUITE_P(
    Dates, LogFileName,
    ::testing::Values(SNameCase{Utc(2000, 12, 17, 12, 0, 0), "T001217.raw", "BadCRC001217.raw"},
                      SNameCase{Utc(2009, 1, 5, 0, 0, 0), "T090105.raw", "BadCRC090105.raw"},
                      SNameCase{Utc(1999, 12, 31, 23, 59, 59), "T991231.raw", "BadCRC991231.raw"},
                      SNameCase{Utc(2024, 2, 29, 6, 30, 0), "T240229.raw", "BadCRC240229.raw"},
                      SNameCase{Utc(2100, 3, 1, 0, 0, 0), "T000301.raw", "BadCRC000301.raw"}));

TEST(LogFileNameZone, FollowsUtcWhateverTheLocalZone)
{
    const char* pSaved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned. The null pointer still
    // tells an unset variable from an empty one when it is restored.
    const std::string saved = pSaved ? pSaved : "";
    setenv("TZ", "EST5", 1); // five hours behind UTC: still the 17th locally
    tzset();
    // 02:00 UTC on the 18th is 21:00 on the 17th in this zone, so a name made from local time
    // would say T001217.raw.
    const std::string name = RawLog::FileName(true, Utc(2000, 12, 18, 2, 0, 0));
    if (pSaved)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone before the check, so later tests see the
    // original one.
    tzset();
    EXPECT_EQ(name, "T001218.raw");
}

} // namespace
