// The headless receiver as its users run it: a program, its output and exit status.
#include "BeaconSignal.h"
#include "ChildProcess.h"
#include "DemoBlocks.h"
#include "EventWait.h"
#include "HeadlessReceiverFixture.h"
#include "ScratchDirectory.h"
#include "SoundFileFixture.h"
#include "UdpPorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// The same samples are decoded twice, once from a WAV named on the command line and once as
// headerless bytes on standard input, and both runs must give the same two JSON lines. The second
// string of each pair is the file fed to standard input; it stays empty for the WAV run.
TEST_F(HeadlessReceiver, JsonLinesCarryEveryBlockFromFileAndFromStandardInput)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 4);
    const std::string wav = Recording(sent);
    const std::string raw = (m_dir / "rec.raw").string();
    {
        // The inner scope closes the stream, which flushes the samples to disk before the receiver
        // is started on the file.
        std::ofstream out(raw, std::ios::binary);
        for (int16_t s : m_samples)
        {
            // Low byte first whatever the host's byte order, since headerless input has nothing to
            // declare one. A sample of -2 is 0xFFFE and is written as FE FF.
            const char bytes[2] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
            out.write(bytes, 2);
        }
    }
    for (const auto& [args, input] :
         {std::pair<std::string, std::string>{"--json " + wav, ""}, {"--json -", raw}})
    {
        SCOPED_TRACE(args);
        const SRunResult result = Run(args, input);
        EXPECT_EQ(result.nExit, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        // An ASSERT, because the loop below indexes both lines and must not run on a shorter list.
        ASSERT_EQ(lines.size(), 2u) << result.out;
        for (size_t n = 0; n < 2; ++n)
        {
            EXPECT_EQ(lines[n].front(), '{');
            EXPECT_NE(lines[n].find("\"crc_ok\":true"), std::string::npos);
            // The bytes field is compared with the framed block, which is longer than the 512 data
            // bytes the raw log keeps. Matching line n against block n also fixes the order of the
            // output.
            EXPECT_NE(lines[n].find("\"bytes\":\"" + Hex(FrameBlock(sent[n])) + "\""),
                      std::string::npos);
        }
        EXPECT_NE(result.err.find("2 block(s), 2 with a good CRC"), std::string::npos);
        EXPECT_NE(result.err.find("reading block"), std::string::npos);
    }
}

// The text output is checked by fragments that must occur somewhere in it, not by its whole
// layout. The same run also logs, so printing and logging are shown to work side by side.
TEST_F(HeadlessReceiver, TextShowsSummaryAndTheDocumentsRenderingAndLogsDaily)
{
    const std::vector<BlockData> demo = DemoBlocks();
    const std::string wav = Recording({demo[0], demo[2]});
    const SRunResult result = Run("--log --hex " + wav);
    EXPECT_EQ(result.nExit, 0) << result.err;
    EXPECT_NE(result.out.find("block 'A'  CRC OK"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("M A I N    S T A T U S"), std::string::npos);
    EXPECT_NE(result.out.find("AMSAT Day = "), std::string::npos);
    EXPECT_NE(result.out.find("block 'K'  CRC OK"), std::string::npos);
    EXPECT_NE(result.out.find("adr-  0   1   2"), std::string::npos);

    int nLogs = 0;
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
    {
        const std::string name = entry.path().filename().string();
        // The day's log is named T, six date digits and .raw, as in T240301.raw, which makes 11
        // characters. The length test keeps other .raw files out of the count.
        if (name.size() == 11 && name[0] == 'T' && name.ends_with(".raw"))
        {
            ++nLogs;
            const std::string log = ReadFile(entry.path());
            // Two records of 512 data bytes, appended in order of reception with nothing between
            // them: demo[0] fills bytes 0 to 511 and demo[2] the rest. The size is asserted first
            // because substr(512) throws on a log shorter than that.
            ASSERT_EQ(log.size(), 1024u);
            EXPECT_EQ(log.substr(0, 512), std::string(demo[0].begin(), demo[0].end()));
            EXPECT_EQ(log.substr(512), std::string(demo[2].begin(), demo[2].end()));
        }
    }
    // Both blocks share one log. It is named after the UTC day, not after the recording or the
    // block.
    EXPECT_EQ(nLogs, 1);
}

// One recording is decoded without repair, with repair as JSON plus a log, and with repair limited
// to one bit as text. The JSON run collects the data of its good blocks in goodBytes, which the
// log must then equal byte for byte.
TEST_F(HeadlessReceiver, RepairMarksRepairedBlocksAndLogsThemAsGood)
{
    // Strong enough for the repair gate to let repairs through (at 10 dB this receiver's
    // failing blocks carry too many wrong decisions for a repair to be safe), with a noise
    // seed that leaves a block to repair by one bit among the ten.
    SBeaconOptions options;
    // These settings work as one set with the ten blocks generated below. Changing the noise
    // level, offset, idle time, seed or block list can leave no block to repair, and the check
    // that nRepaired is above 0 then fails.
    options.bNoise = true;
    options.dEbN0Db = 11.0;
    options.dCarrierOffsetHz = 3.0;
    options.nIdleBetween = 30;
    options.nSeed = 24;
    const std::vector<BlockData> sent = RandomBlocks(10, 31);
    const std::string wav = (m_dir / "weak.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon(sent, options), 8000, &error)) << error;

    // Without --repair the JSON has no repair field at all.
    const SRunResult plain = Run("--json " + wav);
    EXPECT_EQ(plain.out.find("repaired"), std::string::npos);

    // On the differential detector, which leaves this recording a block to repair; the
    // coherent one decodes them all as they are.
    const SRunResult result = Run("--detector differential --json --log --repair " + wav);
    EXPECT_EQ(result.nExit, 0) << result.err;
    int nRepaired = 0, nGood = 0;
    std::string goodBytes;
    for (const std::string& line : Lines(result.out))
    {
        const size_t nAt = line.find("\"repaired\":");
        ASSERT_NE(nAt, std::string::npos) << line;
        // The key with its quotes and colon is 11 characters long, so its value starts at nAt +
        // 11. One digit is enough, as the values accepted below are 0, 1 and 2: for "repaired":1
        // the character '1' minus '0' gives 1.
        const int nBits = line[nAt + 11] - '0';
        const bool bGood = line.find("\"crc_ok\":true") != std::string::npos;
        // A block that still fails its CRC must report 0 repaired bits; 1 or 2 may stand only
        // beside a good CRC.
        EXPECT_TRUE(nBits == 0 || (bGood && (nBits == 1 || nBits == 2))) << line;
        nRepaired += nBits > 0;
        if (!bGood)
            continue;
        ++nGood;
        // Every good block, repaired or not, is one of those sent.
        bool bSent = false;
        for (const BlockData& data : sent)
            if (line.find("\"bytes\":\"" + Hex(FrameBlock(data)) + "\"") != std::string::npos)
            {
                bSent = true;
                // Data bytes are gathered in the order of the output lines, which is the order the
                // log must have.
                goodBytes += std::string(data.begin(), data.end());
            }
        EXPECT_TRUE(bSent) << line;
    }
    EXPECT_GT(nRepaired, 0) << result.out;

    // Repaired blocks are logged with the others that passed their CRC.
    int nLogs = 0;
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
    {
        if (entry.path().filename().string().starts_with("T"))
        {
            ++nLogs;
            // The log holds the good blocks and nothing else, so a failing block written there, or
            // a repaired one left out or logged unrepaired, would show as a difference.
            EXPECT_EQ(ReadFile(entry.path()), goodBytes);
        }
    }
    EXPECT_EQ(nLogs, 1);
    // Ties the comparison to the count of good lines: with nine good blocks goodBytes must hold
    // 4608 bytes. A good line that matched no sent block, or matched two, would break the sum.
    EXPECT_EQ(static_cast<int>(goodBytes.size()), 512 * nGood);

    // The level given with = or as the next argument; a bare --repair leaves the input alone.
    for (const std::string& args :
         {"--detector differential --repair=1 " + wav, "--detector differential --repair 1 " + wav})
    {
        // In the form with a space the 1 must be taken as the level and not as an input file. At
        // level 1 a repair of two bits must not appear at all.
        const SRunResult text = Run(args);
        EXPECT_EQ(text.nExit, 0) << args << ": " << text.err;
        EXPECT_NE(text.out.find("CRC repaired (1 bit)"), std::string::npos) << args;
        EXPECT_EQ(text.out.find("CRC repaired (2 bits)"), std::string::npos) << args;
    }
}

// Exit status 1 means that the arguments were understood but the input could not be used, 2 that
// the command line itself is wrong. In both cases the reason goes to standard error and standard
// output stays empty, so a program reading the results gets no stray text.
TEST_F(HeadlessReceiver, BadInputIsRefusedInWords)
{
    std::ofstream(m_dir / "notes.txt") << "no samples in here";
    std::string error;
    // 4000 samples of silence in a well-formed file, so that the rate of 7000 is what gets it
    // refused. The empty file has an accepted rate for the same reason.
    ASSERT_TRUE(
        WriteWavFile((m_dir / "slow.wav").string(), std::vector<int16_t>(4000, 0), 7000, &error));
    ASSERT_TRUE(WriteWavFile((m_dir / "empty.wav").string(), {}, 8000, &error));

    struct SCase
    {
        std::string args;
        int nExit;
        std::string message;
    };
    // Most inputs named with status 2 do not exist. That they still give 2, and not the 1 of a
    // file that cannot be opened, shows that the arguments are checked before inputs are opened.
    // The rows --freq=300 and -- go the other way: the options are accepted, so the missing file
    // is what gets reported.
    const SCase cases[] = {
        {"missing.wav", 1, "cannot open 'missing.wav'"},
        {"notes.txt", 1, "is not a RIFF WAVE file"},
        {"slow.wav", 1,
         "is sampled at 7000 samples/s; the receiver takes 8000 to 192000. Convert it with: sox "
         "'slow.wav' -r 8000 converted.wav"},
        {"empty.wav", 1, "holds no samples"},
        {"", 2, "no input given"},
        {"--freq 9000 x.wav", 2, "--freq takes 200 to 3400 Hz"},
        {"--bogus x.wav", 2, "unknown option '--bogus'"},
        {"a.wav - b.wav -", 2, "standard input can be read once"},
        {"--start-time 2024-01-01T00:00Z a.wav b.wav", 2, "--start-time says when one recording"},
        {"--record r.wav a.wav b.wav", 2, "--record keeps what one run hears"},
        {"--force a.wav", 2, "--force is for --record"},
        {"--log-dir '' a.wav", 2, "--log-dir takes a folder, not an empty one"},
        {"--repair=3 x.wav", 2, "--repair takes 1 or 2, not '3'"},
        {"--repair 3 x.wav", 2, "--repair takes 1 or 2, not '3'"},
        {"--repair 1", 2, "no input given"},
        {"--detector fancy x.wav", 2, "--detector takes coherent or differential, not 'fancy'"},
        {"--detector= x.wav", 2, "option '--detector' needs a non-empty value"},
        {"--freq=300 missing.wav", 1, "cannot open 'missing.wav'"},
        {"-- -odd.wav", 1, "cannot open '-odd.wav'"},
        {"--json=1 x.wav", 2, "option '--json' takes no value"},
        {"x.wav --freq", 2, "option '--freq' needs a value"},
        {"--freq --json x.wav", 2, "option '--freq' needs a value"},
        {"--live --device 256", 2, "--device takes a card number 0 to 255"},
        {"--live x.wav", 2, "--live takes no input"},
    };
    for (const SCase& c : cases)
    {
        const SRunResult result = Run(c.args);
        EXPECT_EQ(result.nExit, c.nExit) << c.args;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << c.args;
    }
}

// Guards against text carried over from an earlier block: one that yields no rendering of its own
// must print its summary and not the last text again.
TEST_F(HeadlessReceiver, BlockWithoutARenderingShowsNoOlderText)
{
    const std::vector<BlockData> demo = DemoBlocks();
    BlockData marked = demo[0], mailbox = demo[2];
    // 'A' is 0x41, and with the top bit added 0xC1. It follows a plain 'A', so a stale status text
    // would be ready to be shown a second time.
    marked[0] = 0xC1;  // an 'A' with its top bit set builds no status text
    mailbox[0] = 0xCB; // a 'K' with its top bit set is still the first mailbox part
    const SRunResult result = Run(Recording({demo[0], marked, demo[6], mailbox}));
    EXPECT_EQ(result.nExit, 0) << result.err;
    auto count = [&](const std::string& what)
    {
        size_t nCount = 0;
        // Each search starts one character after the last match, so the count is of places where
        // the text begins.
        for (size_t n = result.out.find(what); n != std::string::npos;
             n = result.out.find(what, n + 1))
            ++nCount;
        return nCount;
    };
    // All four blocks must have been received. Without this check a lost block would also explain
    // a text that appears just once.
    EXPECT_EQ(count("CRC OK"), 4u) << result.out;
    EXPECT_EQ(count("M A I N    S T A T U S"), 1u) << result.out;
    EXPECT_EQ(count("QST DE N0CALL"), 1u) << result.out;
}

// A mailbox's bytes reach the terminal as text: Latin-1 letters as UTF-8, but control
// characters, C1 (0x80 to 0x9F) as C0, as dots, since a terminal obeys them.
TEST_F(HeadlessReceiver, ControlBytesNeverReachTheTerminal)
{
    BlockData mailbox = DemoBlocks()[2];
    // Five control bytes, two from C0 and three from C1, stand before one printable Latin-1
    // letter. The angle brackets mark where the text starts and ends in the output.
    const unsigned char text[] = {'<', 0x07, 0x1B, 0x85, 0x9B, 0x9F, 0xE9, '>'};
    // Copied from index 1 on, so that byte 0 keeps the letter by which the block is rendered as a
    // mailbox.
    std::copy(std::begin(text), std::end(text), mailbox.begin() + 1);
    const SRunResult result = Run(Recording({mailbox}));
    EXPECT_EQ(result.nExit, 0) << result.err;
    // One dot for each of the five control bytes, so the text keeps its length in characters. 0xE9
    // becomes the two UTF-8 bytes C3 A9.
    EXPECT_NE(result.out.find("<.....\xC3\xA9>"), std::string::npos) << result.out;
}

// A block's stamp is the given start plus its offset in the recording, in UTC and cut to whole
// seconds. The day of that sum, not the day the recording starts, names the log.
TEST_F(HeadlessReceiver, StartTimeStampsAndLogsBlocksAtTheirTimeOfReception)
{
    // The block's last bit ends at (40 + 4 + 514) * 8 * 20 = 89280 samples. The receiver works in
    // passes of 2048 samples, and the pass holding that bit, the 44th, ends at 90112 samples or
    // 11.264 s at 8000 samples/s.
    const std::string wav = Recording(RandomBlocks(1, 5));
    // The block is complete 11.26 s into the recording: the end of its pass.
    struct SCase
    {
        const char* pStart;
        const char* pStamp;
        const char* pLog;
    };
    // With a start of 23:59:54.8 the sum is 66.064 s past 23:59, which gives 00:00:06; dropping
    // the .8 would give 00:00:05. A start of 48.73 reaches 59.994, which must stay 23:59:59 on the
    // old day and not be rounded up. Offsets are taken off first: 12:00-0330 is 15:30 UTC.
    const SCase cases[] = {
        {"2024-02-29T23:59:55Z", "2024-03-01T00:00:06Z", "T240301.raw"},
        {"2024-02-29 23:59:55", "2024-03-01T00:00:06Z", "T240301.raw"},
        {"2024-03-01T00:59:55+01:00", "2024-03-01T00:00:06Z", "T240301.raw"},
        {"2031-07-04T12:00-0330", "2031-07-04T15:30:11Z", "T310704.raw"},
        {"1970-01-01T00:00:00Z", "1970-01-01T00:00:11Z", "T700101.raw"},
        // The fraction of a second carries the block over into the next second and day.
        {"2024-02-29T23:59:54.8Z", "2024-03-01T00:00:06Z", "T240301.raw"},
        {"2024-02-29T23:59:54,75", "2024-03-01T00:00:06Z", "T240301.raw"},
        {"2024-02-29T23:59:48.73+00:00", "2024-02-29T23:59:59Z", "T240229.raw"},
        {"9998-12-31T23:59:55Z", "9999-01-01T00:00:06Z", "T990101.raw"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pStart);
        // The quotes keep the form with a space between date and time as one argument.
        const SRunResult result =
            Run(std::string("--json --log --start-time '") + c.pStart + "' " + wav);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_NE(result.out.find(std::string("\"time\":\"") + c.pStamp), std::string::npos)
            << result.out;
        EXPECT_EQ(fs::file_size(m_dir / c.pLog), 512u);
        // Several cases end in T240301.raw and logs are appended to. Left in place, the file would
        // hold 1024 bytes in the next such case and fail the size check.
        fs::remove(m_dir / c.pLog);
    }
    struct SBad
    {
        std::string args;
        const char* pMessage;
    };
    const char* const kIso = "--start-time takes a date and time in ISO 8601";
    // A start that would stamp blocks in the year 10000, or before 1970, is refused.
    const char* const kRange = "--start-time takes a time from 1970-01-01 to 9998-12-31";
    // Live streams are stamped from the clock: their gaps would make any start wrong.
    const char* const kLive = "--start-time is for recordings: blocks from ";
    // The recording named here decodes in the cases above, so the start time is what gets these
    // runs refused. 1970-01-01T00:30+01:00 looks in range but is 23:30 UTC on the day before, so
    // the range applies after the offset. A fraction needs digits after its point and seconds
    // before it.
    const SBad bad[] = {
        {"--start-time 2024-02-30T00:00:00Z " + wav, kIso},
        {"--start-time 2024-13-01T00:00Z " + wav, kIso},
        {"--start-time yesterday " + wav, kIso},
        {"--start-time 2024-01-01T00:00:00+25:00 " + wav, kIso},
        {"--start-time 2024-01-01 " + wav, kIso},
        {"--start-time 2024-01-01T00:00:00.Z " + wav, kIso},
        {"--start-time 2024-01-01T00:00.5Z " + wav, kIso},
        {"--start-time 9999-12-31T23:59:55Z " + wav, kRange},
        {"--start-time 9999-01-01T00:00Z " + wav, kRange},
        {"--start-time 1969-07-20T20:17:40Z " + wav, kRange},
        {"--start-time 1970-01-01T00:30+01:00 " + wav, kRange},
        {"--live --start-time 2024-01-01T00:00Z", kLive},
        {"--udp 7355 --start-time 2024-01-01T00:00Z", kLive},
    };
    for (const SBad& c : bad)
    {
        const SRunResult result = Run(c.args);
        // The status of a wrong command line, with nothing decoded: a bad start time must not be
        // ignored and the blocks stamped some other way.
        EXPECT_EQ(result.nExit, 2) << c.args;
        EXPECT_NE(result.err.find(c.pMessage), std::string::npos) << c.args << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << c.args;
    }
    const std::string help = Run("--help").out;
    EXPECT_NE(help.find("stamped with the time they are decoded"), std::string::npos);
    EXPECT_NE(help.find("Not with --live or --udp"), std::string::npos);
}

// Finding nothing is a result and not a failure. This differs from a file without samples, which
// is refused with status 1.
TEST_F(HeadlessReceiver, RecordingWithoutBlocksSaysSoAndSucceeds)
{
    const std::string wav = Recording({});
    const SRunResult result = Run(wav);
    // The note goes to standard error, so a program reading the output sees an empty result.
    EXPECT_EQ(result.nExit, 0);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("No telemetry block found"), std::string::npos);

    const SRunResult help = Run("--help");
    EXPECT_EQ(help.nExit, 0);
    for (const char* option : {"--json", "--hex", "--log", "--keep-bad", "--freq", "--repair"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// Formats the name of today's log. The day is taken in UTC because the receiver names its logs by
// the UTC day; in local time the names would differ for some hours around midnight.
std::string TodaysLog(const char* pFormat)
{
    char name[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    std::strftime(name, sizeof(name), pFormat, &utc);
    return name;
}

// Turns the samples from nFirst up to, but not including, nEnd into 16-bit bytes, low byte first.
// An nEnd past the last sample is cut to the size, and an nFirst at or past it gives an empty
// result, so callers may ask for more than there is.
std::vector<unsigned char> LittleEndian(const std::vector<int16_t>& samples, size_t nFirst,
                                        size_t nEnd)
{
    std::vector<unsigned char> bytes;
    for (size_t n = nFirst; n < std::min(nEnd, samples.size()); ++n)
    {
        bytes.push_back(static_cast<unsigned char>(samples[n] & 0xFF));
        bytes.push_back(static_cast<unsigned char>((samples[n] >> 8) & 0xFF));
    }
    return bytes;
}

// A log that cannot be opened must stop the run at once, before blocks are received that would
// then be lost. The recording holds two blocks, so the empty output shows that the refusal came
// before decoding.
TEST_F(HeadlessReceiver, LogThatCannotBeWrittenAtStartIsRefusedBeforeListening)
{
    const std::string wav = Recording({DemoBlocks()[0], DemoBlocks()[1]});
    // Today's log name taken by a directory: the log exists but cannot be written.
    for (const auto& [args, log] : {std::pair<std::string, std::string>{"--log ", "T%y%m%d.raw"},
                                    {"--log --keep-bad ", "BadCRC%y%m%d.raw"}})
    {
        SCOPED_TRACE(args);
        const std::string name = TodaysLog(log.c_str());
        fs::create_directory(m_dir / name);
        const SRunResult result = Run(args + wav);
        EXPECT_EQ(result.nExit, 1);
        EXPECT_NE(result.err.find("cannot write the day's raw log '" + name + "': Is a directory"),
                  std::string::npos)
            << result.err;
        EXPECT_TRUE(result.out.empty());
        // The directory is empty, so a plain remove is enough. It has to go so that the good log
        // is free in the second case, where the bad log is the one blocked.
        fs::remove(m_dir / name);
    }
    // Nothing is left behind by the check when the log can be written.
    EXPECT_EQ(Run("--log --keep-bad " + Recording({})).nExit, 0);
    EXPECT_TRUE(GoodLogs().empty());
    EXPECT_FALSE(fs::exists(m_dir / TodaysLog("BadCRC%y%m%d.raw")));
}

// Drives a running receiver through its standard input to break and mend its logs between blocks.
// Block 1 fails its CRC and goes to the bad log, block 2 is good and meets a blocked log, block 3
// is good and finds it free again. Two records are lost, and that alone makes the exit status 1.
TEST_F(HeadlessReceiver, LogFailuresAreToldAndCountedAndEachLogIsTriedAgain)
{
    const std::vector<BlockData> sent = RandomBlocks(3, 21);
    Recording(sent);
    // The first block's data gets one bit sent in reverse phase: its CRC fails.
    const size_t nBitSamples = 20, nBadBit = (40 + 4) * 8 + 100;
    for (size_t n = 0; n < nBitSamples; ++n)
        m_samples[nBadBit * nBitSamples + n] =
            static_cast<int16_t>(-m_samples[nBadBit * nBitSamples + n]);
    // The distance from one block to the next: 4 bytes ahead of it, 514 of block and 20 idle, or
    // 86080 samples. nFirstEnd adds the 40 idle bytes at the start and two passes of 2048 samples,
    // so that the first block is complete by then.
    const size_t nBlockSamples = (4 + 514 + 20) * 8 * nBitSamples;
    const size_t nFirstEnd = 40 * 8 * nBitSamples + nBlockSamples + 4096;

    const std::string good = TodaysLog("T%y%m%d.raw"), bad = TodaysLog("BadCRC%y%m%d.raw");
    const CEventWait wait;
    // The single dash makes the receiver read standard input, so the test decides how far it can
    // get before the directories change.
    CChildProcess rx(QUADREL_RX, {"--json", "--log", "--keep-bad", "-"}, m_dir.Path(), true);
    ASSERT_TRUE(rx.Started());
    auto waitFor = [&](const std::function<bool()>& done)
    { ASSERT_TRUE(wait.Until(done)) << rx.Err(); };
    auto lines = [&] { return Lines(rx.Out()).size(); };
    // Past the start-up check, both logs stop taking records.
    ASSERT_TRUE(rx.WriteStdin(LittleEndian(m_samples, 0, 2048).data(), 4096));
    waitFor([&] { return !rx.Err().empty(); }); // the first pass's state
    fs::create_directory(m_dir / good);
    fs::create_directory(m_dir / bad);
    // Ends one block distance after nFirstEnd, which completes the second block but not the third.
    // The good log can thus be freed with certainty before block 3 arrives.
    const auto first = LittleEndian(m_samples, 2048, nFirstEnd + nBlockSamples);
    ASSERT_TRUE(rx.WriteStdin(first.data(), first.size()));
    // Both lines must be out before the directory is removed, or the second block might still find
    // a log it can write to.
    waitFor([&] { return lines() == 2; });
    // The good log comes back; the bad one stays broken.
    fs::remove(m_dir / good);
    const auto rest = LittleEndian(m_samples, nFirstEnd + nBlockSamples, m_samples.size());
    ASSERT_TRUE(rx.WriteStdin(rest.data(), rest.size()));
    // End of input lets the receiver finish and print its totals; without it the wait for its exit
    // would run to the deadline.
    rx.CloseStdin();
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 1);

    const std::string err = rx.Err();
    // A failing log does not hold back the output: all three blocks are printed, the one with the
    // bad CRC included.
    EXPECT_EQ(lines(), 3u);
    EXPECT_NE(err.find("cannot write the raw log '" + bad + "': Is a directory"), std::string::npos)
        << err;
    EXPECT_NE(err.find("cannot write the raw log '" + good + "': Is a directory"),
              std::string::npos);
    EXPECT_NE(err.find("the raw log '" + good + "' takes blocks again"), std::string::npos);
    EXPECT_NE(err.find("2 block(s) could not be logged"), std::string::npos);
    const std::string log = ReadFile(m_dir / good);
    // The second block is not written later on: the log that comes back starts with the third.
    EXPECT_EQ(log, std::string(sent[2].begin(), sent[2].end()));
}

// A short file is decoded as far as it goes. The shortfall is a warning, so the exit status stays
// 0, and the unfinished block gives no line of its own.
TEST_F(HeadlessReceiver, TruncatedRecordingDecodesWhatIsThereAndReportsTheShortfall)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 8);
    const std::string wav = Recording(sent);
    // Cut the file inside the second block: its data chunk still claims the whole.
    const auto nSize = fs::file_size(wav);
    // Two bytes per sample, so 6000 samples go. The message must give the loss in samples, not in
    // bytes.
    fs::resize_file(wav, nSize - 2 * 6000);

    const SRunResult result = Run("--json " + wav);
    EXPECT_EQ(result.nExit, 0);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Hex(FrameBlock(sent[0]))), std::string::npos);
    EXPECT_NE(result.err.find("ends 6000 samples short"), std::string::npos) << result.err;
}

// Standard input stays open and silent when the signal comes, so the receiver has to leave a
// waiting read. It must still print its totals and exit with 0.
TEST_F(HeadlessReceiver, StopSignalDuringADecodeKeepsTheBlocksSoFar)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 12);
    Recording(sent);
    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--json", "-"}, m_dir.Path(), true);
    ASSERT_TRUE(rx.Started());
    // The first block and a little more; then the input stalls, as a live pipe can.
    const size_t nFirst = (40 + 4 + 514 + 2 + 10) * 8 * 20;
    std::vector<unsigned char> bytes(2 * nFirst);
    for (size_t n = 0; n < nFirst; ++n)
    {
        bytes[2 * n] = static_cast<unsigned char>(m_samples[n] & 0xFF);
        bytes[2 * n + 1] = static_cast<unsigned char>((m_samples[n] >> 8) & 0xFF);
    }
    ASSERT_TRUE(rx.WriteStdin(bytes.data(), bytes.size()));
    // The signal may go out only once the block has been printed; sent earlier, it could stop the
    // receiver before there was a block to keep.
    ASSERT_TRUE(wait.Until([&] { return rx.Out().find("crc_ok") != std::string::npos; }))
        << rx.Err();

    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0);
    const std::vector<std::string> lines = Lines(rx.Out());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Hex(FrameBlock(sent[0]))), std::string::npos);
    EXPECT_NE(rx.Err().find("1 block(s), 1 with a good CRC"), std::string::npos) << rx.Err();
    EXPECT_NE(rx.Err().find("(stopped)"), std::string::npos);
}

// /dev/full takes an open but answers each write with "No space left on device", which stands for
// a full disk behind a redirected output. The help text is held to the same rule as decoded
// blocks.
TEST_F(HeadlessReceiver, OutputThatCannotBeWrittenIsAFailure)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string wav = Recording({DemoBlocks()[0], DemoBlocks()[2]});
    for (const std::string& args :
         {wav, "--json " + wav, "--hex --log " + wav, std::string("--help")})
    {
        SCOPED_TRACE(args);
        // The third argument is where standard output goes; the messages are still read from
        // standard error.
        const SRunResult result = Run(args, "", "/dev/full");
        EXPECT_EQ(result.nExit, 1);
        EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    }
    // Logging went on although nothing could be printed.
    ASSERT_EQ(GoodLogs().size(), 1u);
    // Just one of the four runs has --log, so the log must hold its two blocks and no more.
    EXPECT_EQ(GoodLogs()[0].second.size(), 2u * 512u);
}

// A reader that closes the pipe, as head does, is no error, so the exit status is 0, unlike the
// full device above. What follows depends on whether work remains: without --log the receiver
// stops, with it the remaining blocks are still logged.
TEST_F(HeadlessReceiver, ReaderThatLeavesStopsPrintingButNotLogging)
{
    const std::vector<BlockData> demo = DemoBlocks();
    Recording(demo);
    struct SCase
    {
        std::vector<std::string> args;
        const char* pSaid;
        size_t nLogged; // records in the day's log
    };
    // The order matters, as both cases share one directory. The case that expects no record has to
    // run before the one that writes the log.
    const SCase cases[] = {
        {{"--json", "rec.wav"}, "printing stopped, stopping", 0},
        {{"--log", "rec.wav"}, "printing stopped, receiving and logging go on", demo.size()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.args.front());
        CChildProcess rx(QUADREL_RX, c.args, m_dir.Path(), false, EStdout::ReaderGone);
        ASSERT_TRUE(rx.Started());
        EXPECT_EQ(rx.Wait(), 0) << rx.Err();
        // Checked before the next comparison, which would also hold if the phrase were missing
        // altogether, both searches then giving npos.
        EXPECT_NE(rx.Err().find(c.pSaid), std::string::npos) << rx.Err();
        // Said once.
        EXPECT_EQ(rx.Err().find("printing stopped"), rx.Err().rfind("printing stopped"));
        const auto logs = GoodLogs();
        // No log counts as zero records; otherwise the file size divided by the 512 bytes of a
        // record gives their number.
        EXPECT_EQ(logs.empty() ? 0u : logs[0].second.size() / 512, c.nLogged);
    }
}

// The same two blocks are written in several containers, sample formats and rates, and must come
// out alike. The rate and format are not passed on the command line: the receiver has to take them
// from the file.
TEST_F(HeadlessReceiver, EveryRecordingFormatDecodesTheSameBlocks)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 40), other = RandomBlocks(2, 41);
    struct SCase
    {
        const char* pName;
        int nRate;
        int nFormat;
        bool bStereo; // left: the blocks sent, right: other blocks
        const char* pArgs;
        const std::vector<BlockData>* pExpected;
    };
    // The stereo files carry different blocks on each side. Reading the wrong channel, or a mix of
    // both, cannot give the expected list. Vorbis is lossy, so that row also asks the decoder to
    // bear changed samples.
    const SCase cases[] = {
        {"pcm16.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, "", &sent},
        {"st24.wav", 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, "--channel left", &sent},
        {"st24r.wav", 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, "--channel=right", &other},
        {"float.wav", 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, "", &sent},
        {"double.wav", 22050, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false, "", &sent},
        {"pcm96.flac", 96000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false, "", &sent},
        {"ext.wav", 16000, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, false, "", &sent},
        {"u8.wav", 11025, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false, "", &sent},
        {"vorbis.ogg", 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false, "", &sent},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const std::vector<double> signal = Beacon(sent, c.nRate);
        const std::vector<double> frames =
            c.bStereo ? Interleave(signal, Beacon(other, c.nRate)) : signal;
        // WriteSoundFile gives an empty string on success, so comparing with "" makes a failure
        // print its text.
        ASSERT_EQ(WriteSoundFile((m_dir / c.pName).string(), frames, c.nRate, c.bStereo ? 2 : 1,
                                 c.nFormat),
                  "");
        const SRunResult result = Run(std::string("--json ") + c.pArgs + " " + c.pName);
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(JsonBlocks(result.out), Hexes(*c.pExpected)) << result.err;
    }
}

// Fixes the block offset and the total time at 8000 samples/s, both of which depend on how the end
// of the input is divided into passes.
TEST_F(HeadlessReceiver, EightKilohertzRecordingDecodesPassForPassAsBefore)
{
    // Exactly 60 passes of samples: the last full pass is followed by a silent one, as the
    // engine's own WAV source reads it, so the totals and every offset stay as they were.
    std::vector<int16_t> samples = SynthesizeBeacon(RandomBlocks(1, 9), SBeaconOptions{});
    // 60 * 2048 is 122880 samples or 15.36 s. With the silent pass after them it is 61 passes,
    // 15.616 s, which is the 15.6 s expected below. One pass more or less would change that
    // figure.
    samples.resize(60 * 2048);
    std::string error;
    ASSERT_TRUE(WriteWavFile((m_dir / "exact.wav").string(), samples, 8000, &error)) << error;
    const SRunResult result = Run("--json exact.wav");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_NE(result.out.find("\"offset_s\":11.26,"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("1 block(s), 1 with a good CRC, in 15.6 s of audio"),
              std::string::npos)
        << result.err;
}

// Raw input has no header, so the rate must be given. S16 is what the receiver assumes, and f32
// has to be named, as the two argument strings show.
TEST_F(HeadlessReceiver, RawStandardInputAtAnyRateInS16OrF32)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 42);
    const std::vector<double> signal = Beacon(sent, 48000);
    std::ofstream s16(m_dir / "in.s16", std::ios::binary), f32(m_dir / "in.f32", std::ios::binary);
    for (double dSample : signal)
    {
        const int16_t nSample = static_cast<int16_t>(dSample);
        // The signal is on the scale of 16-bit samples; dividing by 32768 brings it to the range
        // of -1 to 1 used for float audio.
        const float fSample = static_cast<float>(dSample / 32768.0);
        s16.write(reinterpret_cast<const char*>(&nSample), 2);
        f32.write(reinterpret_cast<const char*>(&fSample), 4);
    }
    // Both files must be closed before they are read, or their last samples could still be in the
    // stream buffers.
    s16.close();
    f32.close();
    for (const std::string& args :
         {std::string("--json --rate 48000"), std::string("--json --rate=48000 --format f32")})
    {
        SCOPED_TRACE(args);
        const std::string file = args.find("f32") != std::string::npos ? "in.f32" : "in.s16";
        const SRunResult result = RunPiped(args, (m_dir / file).string());
        EXPECT_EQ(result.nExit, 0) << result.err;
        // Once from a redirected file and once from a pipe.
        EXPECT_EQ(JsonBlocks(result.out), Twice(Hexes(sent))) << result.err;
    }
}

// Containers are fed in with no rate, format or file name to go by, so the receiver must tell them
// from raw samples by their content. Taken as raw, a file at 48000 or 16000 samples/s would be
// decoded at the wrong rate.
TEST_F(HeadlessReceiver, RecordingsArrivingThroughAPipeAreReadAsRecordings)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 43);
    struct SCase
    {
        const char* pName;
        int nRate;
        int nFormat;
    };
    // Containers that libsndfile reads from a pipe, each known by its first bytes.
    const SCase cases[] = {
        {"in.flac", 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"in.caf", 16000, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        {"in.w64", 8000, SF_FORMAT_W64 | SF_FORMAT_PCM_24},
        {"in.au", 8000, SF_FORMAT_AU | SF_FORMAT_PCM_16},
        {"in.nist", 8000, SF_FORMAT_NIST | SF_FORMAT_PCM_16},
    };
    const std::vector<std::string> twice = Twice(Hexes(sent));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        ASSERT_EQ(WriteSoundFile((m_dir / c.pName).string(), Beacon(sent, c.nRate), c.nRate, 1,
                                 c.nFormat),
                  "");
        const SRunResult result = RunPiped("--json", (m_dir / c.pName).string());
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(JsonBlocks(result.out), twice) << result.err;
    }
    // Process substitution: a path that is a pipe.
    const std::string rx = "'" QUADREL_RX "' --json /dev/stdin";
    // The shell reads this as the first command and then, if that succeeded, the pipeline. So
    // /dev/stdin is opened once as a redirected file and once as a pipe, and the two outputs
    // together give the doubled list. It uses the in.wav left by the loop above.
    const SRunResult result = RunShell(rx + " <in.wav && cat in.wav | " + rx);
    EXPECT_EQ(JsonBlocks(result.out), twice) << result.err;
}

// A size of 0 in the header must not be taken as a recording without samples: the receiver reads
// on to the end of the input and says so.
TEST_F(HeadlessReceiver, DataSizeOfZeroIsDecodedToTheEndWithAWarning)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 44);
    Recording(sent);
    const fs::path wav = m_dir / "rec.wav";
    std::string bytes = ReadFile(wav);
    struct SCase
    {
        const char* pName;
        bool bRiffZero;
    };
    for (const SCase& c : {SCase{"data0.wav", false}, SCase{"both0.wav", true}})
    {
        SCOPED_TRACE(c.pName);
        std::string patched = bytes;
        // In a WAV file with the plain 44-byte header the data size is at bytes 40 to 43 and the
        // RIFF size at 4 to 7. The zeros are built by count because a literal of null characters
        // would convert to an empty string and shorten the header.
        patched.replace(40, 4, std::string(4, '\0'));
        if (c.bRiffZero)
            patched.replace(4, 4, std::string(4, '\0'));
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(m_dir / c.pName, std::ios::binary) << patched;
        const SRunResult result = RunPiped("--json", (m_dir / c.pName).string());
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(JsonBlocks(result.out), Twice(Hexes(sent))) << result.err;
        EXPECT_NE(result.err.find("has a data chunk size of 0"), std::string::npos) << result.err;
    }
}

// Sends a recording over UDP in two halves with a pause between them. The receiver must report the
// silence and the return of the datagrams, decode both blocks, and end with 0 when it is
// signalled.
TEST_F(HeadlessReceiver, UdpDatagramsWithAGapDecodeUntilStopped)
{
    const CEventWait wait;
    const std::string port = std::to_string(FreeUdpPorts(1).at(0));
    const std::vector<BlockData> sent = RandomBlocks(2, 45);
    const std::vector<int16_t> samples = Samples16(Beacon(sent, 48000));
    // A bare port: every interface, IPv4 datagrams on the dual-stack socket.
    CChildProcess rx(QUADREL_RX, {"--json", "--udp", port}, m_dir.Path());
    ASSERT_TRUE(rx.Started());
    // UDP does not keep datagrams for a socket that is not yet bound, so sending has to wait until
    // the receiver says that it listens.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    // Which name is right depends on whether the machine gave the receiver an IPv6 socket, so it
    // is taken from the receiver's own message and then required in the later ones.
    const std::string name = rx.Err().find("UDP [::]:") != std::string::npos
                                 ? "UDP [::]:" + port
                                 : "UDP 0.0.0.0:" + port;
    // 1024 samples per datagram, eight times faster than real time; the gap lasts until the
    // receiver has told it.
    auto send = [&](size_t nFirst, size_t nEnd)
    {
        for (size_t n = nFirst; n < nEnd; n += 1024)
        {
            const std::vector<int16_t> part(samples.begin() + static_cast<long>(n),
                                            samples.begin() +
                                                static_cast<long>(std::min(n + 1024, nEnd)));
            ASSERT_TRUE(SendSamples("127.0.0.1", std::stoi(port), part));
            // 1024 samples last 21333 microseconds at 48000 samples/s, and an eighth of that is
            // 2666. Without a pause the datagrams could fill the socket's buffer faster than it is
            // emptied, and UDP drops what does not fit.
            std::this_thread::sleep_for(std::chrono::microseconds(1024 * 1000000 / 48000 / 8));
        }
    };
    const size_t nHalf = samples.size() / 2;
    send(0, nHalf);
    // Waits for the message and not for a fixed time, so the gap is long enough for the report
    // even on a slow machine.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("no datagram on") != std::string::npos; }))
        << rx.Err();
    send(nHalf, samples.size());
    // Both blocks must be printed before the signal is sent, as a stream over UDP has no end that
    // would tell the receiver to finish.
    EXPECT_TRUE(wait.Until([&] { return JsonBlocks(rx.Out()).size() >= 2; })) << rx.Err();
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_EQ(JsonBlocks(rx.Out()), Hexes(sent)) << rx.Err();
    EXPECT_NE(rx.Err().find("no datagram on " + name + " for 2 s"), std::string::npos) << rx.Err();
    EXPECT_NE(rx.Err().find("datagrams on " + name + " again"), std::string::npos) << rx.Err();
    EXPECT_NE(rx.Err().find("2 block(s), 2 with a good CRC"), std::string::npos);
}

// Tells whether ::1 can be bound here. It is false when IPv6 sockets are not supported as well as
// when the loopback address is not configured. The port stays 0, so the system picks a free one
// and the test cannot clash with another program.
bool HasIpv6Loopback()
{
    const int nSocket = ::socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bBound =
        nSocket >= 0 && ::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (nSocket >= 0)
        ::close(nSocket);
    return bBound;
}

// First the endpoints that must be refused, then each accepted form with audio sent to it. Port 0
// of the list is held by the test itself to provoke a clash; the other four go to the accepted
// forms, one each.
TEST_F(HeadlessReceiver, UdpEndpointsAreCheckedAsArgumentsAndEachFormListens)
{
    const CEventWait wait;
    const std::vector<int> ports = FreeUdpPorts(5);
    ASSERT_EQ(ports.size(), 5u);
    // A port taken by another socket.
    const int nTaken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in taken{};
    taken.sin_family = AF_INET;
    taken.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    taken.sin_port = htons(static_cast<uint16_t>(ports[0]));
    ASSERT_EQ(::bind(nTaken, reinterpret_cast<sockaddr*>(&taken), sizeof taken), 0);

    struct SBad
    {
        std::string endpoint;
        int nExit;
        std::string message;
    };
    const std::string kForm = "--udp takes [ADDRESS:]PORT (PORT 1 to 65535";
    const SBad bad[] = {
        {"999999", 2, kForm},
        {"0", 2, kForm},
        {"abc", 2, kForm},
        {"7355x", 2, kForm},
        {"127.0.0.1:", 2, kForm},
        {"not-an-address:7", 2, "'not-an-address' does not resolve"},
        {"127.0.0.256:7", 2, "'127.0.0.256' does not resolve"},
        {"::1:7355", 2, "an IPv6 address goes in brackets, as in [::1]:7355"},
        {"[::1]", 2, "an IPv6 address in brackets is followed by :PORT"},
        {"[localhost]:7", 2, "not an IPv6 address"},
        {":7355", 2, "the address is missing"},
        {"127.0.0.1:" + std::to_string(ports[0]), 1, "Address already in use"},
    };
    for (const SBad& c : bad)
    {
        // The quotes keep the shell from reading square brackets as a file name pattern.
        const SRunResult result = Run("--udp '" + c.endpoint + "'");
        EXPECT_EQ(result.nExit, c.nExit) << c.endpoint;
        EXPECT_NE(result.err.find(c.message), std::string::npos)
            << c.endpoint << ": " << result.err;
        // The hint to see the help must come with status 2 and be missing otherwise, as help with
        // the options is no use when a port is taken.
        EXPECT_EQ(result.err.find("Try 'quadrel-rx --help'.") != std::string::npos, c.nExit == 2)
            << c.endpoint << ": " << result.err;
    }
    ::close(nTaken);

    // Each form listens where it says: a few passes of audio sent there are decoded.
    struct SGood
    {
        std::string endpoint;
        std::string sendTo;
        std::string name; // as the receiver names it
        bool bNeedsIpv6;
    };
    const bool bIpv6 = HasIpv6Loopback();
    const std::string p1 = std::to_string(ports[1]), p2 = std::to_string(ports[2]),
                      p3 = std::to_string(ports[3]), p4 = std::to_string(ports[4]);
    const SGood good[] = {
        {p1, "127.0.0.1", bIpv6 ? "UDP [::]:" + p1 : "UDP 0.0.0.0:" + p1, false},
        {"127.0.0.1:" + p2, "127.0.0.1", "UDP 127.0.0.1:" + p2, false},
        {"localhost:" + p3, "127.0.0.1", "UDP localhost:" + p3, false},
        {"[::1]:" + p4, "::1", "UDP [::1]:" + p4, true},
    };
    for (const SGood& c : good)
    {
        SCOPED_TRACE(c.endpoint);
        if (c.bNeedsIpv6 && !bIpv6)
        {
            // Leaves out this one form; GTEST_SKIP would end the whole test.
            std::printf("skipped %s: no IPv6 loopback here\n", c.endpoint.c_str());
            continue;
        }
        // The place of c in the array, 0 to 3, gives each receiver a directory of its own.
        const CScratchDirectory dir("quadrel_rx_udp_" + std::to_string(&c - good));
        CChildProcess rx(QUADREL_RX, {"--udp", c.endpoint}, dir.Path());
        ASSERT_TRUE(wait.Until(
            [&] { return rx.Err().find("Listening on " + c.name) != std::string::npos; }))
            << rx.Err();
        // Three passes at 48000 samples/s: the first pass's state is said.
        ASSERT_TRUE(SendSamples(c.sendTo, std::stoi(c.endpoint.substr(c.endpoint.rfind(':') + 1)),
                                std::vector<int16_t>(3 * 6 * 2048, 0)));
        EXPECT_TRUE(
            wait.Until([&] { return rx.Err().find("looking for signal") != std::string::npos; }))
            << rx.Err();
        // SIGTERM has to end the receiver as cleanly as the SIGINT of the other tests, with status
        // 0.
        rx.Signal(SIGTERM);
        EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    }
}

} // namespace
