// How a run of the headless receiver is shaped: several inputs in one run, --quiet, the
// daily logs' folder and what is said when a log cannot be written.
#include "CodedPayloads.h"
#include "HeadlessReceiverFixture.h"
#include "Transmission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST_F(HeadlessReceiver, SeveralInputsAreEachDecodedAndSummedUpAndTheWorstExitStands)
{
    const std::vector<BlockData> first = RandomBlocks(2, 31), second = RandomBlocks(1, 32);
    Recording(first, "first.wav");
    Recording(second, "second.wav");

    const SRunResult json = Run("--json first.wav missing.wav second.wav");
    EXPECT_EQ(json.nExit, 1) << json.err; // the one that cannot be opened
    std::vector<std::string> expected = Hexes(first);
    expected.push_back(Hexes(second).front());
    EXPECT_EQ(JsonBlocks(json.out), expected) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t n = 0; n < lines.size(); ++n)
        EXPECT_NE(lines[n].find(std::string("{\"kind\":\"uncoded\",\"input\":\"") +
                                (n < 2 ? "first.wav" : "second.wav") + "\","),
                  std::string::npos)
            << lines[n];
    EXPECT_NE(json.err.find("'first.wav': 2 block(s), 2 with a good CRC"), std::string::npos)
        << json.err;
    EXPECT_NE(json.err.find("cannot open 'missing.wav'"), std::string::npos) << json.err;
    EXPECT_NE(json.err.find("'second.wav': 1 block(s), 1 with a good CRC"), std::string::npos)
        << json.err;

    // In text, each input's blocks under its name; all good, all well.
    const SRunResult text = Run("first.wav second.wav");
    EXPECT_EQ(text.nExit, 0) << text.err;
    const size_t nFirst = text.out.find("==> first.wav <==\n");
    const size_t nSecond = text.out.find("\n\n==> second.wav <==\n");
    ASSERT_NE(nFirst, std::string::npos) << text.out;
    ASSERT_NE(nSecond, std::string::npos) << text.out;
    EXPECT_EQ(Count(text.out.substr(nFirst, nSecond - nFirst), "CRC OK"), 2u);
    EXPECT_EQ(Count(text.out.substr(nSecond), "CRC OK"), 1u);
    // One input alone is named nowhere.
    EXPECT_EQ(Run("--json first.wav").out.find("\"input\""), std::string::npos);
}

TEST_F(HeadlessReceiver, QuietSaysOnlyErrorsAndWarnings)
{
    const std::string wav = Recording(RandomBlocks(2, 33));
    // Stamped from a start of their own, so that the two runs print the same.
    const std::string stamped = "--json --start-time 2025-01-01T00:00:00Z ";
    const SRunResult chatty = Run(stamped + wav);
    EXPECT_NE(chatty.err.find("reading block"), std::string::npos) << chatty.err;
    EXPECT_NE(chatty.err.find("2 block(s)"), std::string::npos) << chatty.err;

    const SRunResult quiet = Run("--quiet " + stamped + wav);
    EXPECT_EQ(quiet.nExit, 0);
    EXPECT_EQ(quiet.out, chatty.out);
    EXPECT_EQ(quiet.err, "");
    // A warning is still said, and an error.
    const SRunResult warned = Run("--quiet --channel left " + wav);
    EXPECT_EQ(warned.err, "quadrel-rx: --channel has no effect: '" + wav + "' is mono\n");
    const SRunResult failed = Run("--quiet missing.wav");
    EXPECT_EQ(failed.nExit, 1);
    EXPECT_NE(failed.err.find("quadrel-rx: cannot open 'missing.wav'"), std::string::npos);
}

TEST_F(HeadlessReceiver, LogDirHoldsTheDailyLogsOrIsRefusedInWords)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 34);
    const std::string wav = Recording(sent);
    fs::create_directory(m_dir / "logs");
    const SRunResult result = Run("--json --log-dir logs --start-time 2025-06-01T12:00:00Z " + wav);
    EXPECT_EQ(result.nExit, 0) << result.err;
    EXPECT_EQ(ReadFile(m_dir / "logs" / "T250601.raw"),
              std::string(sent[0].begin(), sent[0].end()) +
                  std::string(sent[1].begin(), sent[1].end()));
    EXPECT_TRUE(GoodLogs().empty()); // none in the current directory

    std::ofstream(m_dir / "a-file") << "not a folder";
    for (const auto& [dir, why] :
         {std::pair<std::string, std::string>{"missing", "No such file or directory"},
          {"a-file", "it is not a directory"}})
    {
        const SRunResult refused = Run("--json --log-dir " + dir + " " + wav);
        EXPECT_EQ(refused.nExit, 1) << dir;
        EXPECT_EQ(refused.err,
                  "quadrel-rx: cannot write the daily logs in '" + dir + "': " + why + "\n");
        EXPECT_EQ(refused.out, "");
    }
}

// The coded frames' daily log is named as such when it cannot be written: at the start and
// when a frame comes.
TEST_F(HeadlessReceiver, ACodedLogThatCannotBeWrittenIsCalledACodedLog)
{
    SBeaconOptions options;
    const std::vector<int16_t> samples =
        SynthesizeBits(TransmissionBits({}, RandomPayloads(1, 35), options), options);
    std::string error;
    ASSERT_TRUE(WriteWavFile((m_dir / "coded.wav").string(), samples, 8000, &error)) << error;
    // Found about 14 s in, on the next day's log.
    const std::string start = "--start-time 2024-03-01T23:59:55Z ";
    fs::create_directory(m_dir / "T240302.coded");
    const SRunResult later = Run("--json --log " + start + "coded.wav");
    EXPECT_EQ(later.nExit, 1) << later.err;
    EXPECT_NE(later.err.find("cannot write the coded log 'T240302.coded': Is a directory; the "
                             "coded frame is not logged"),
              std::string::npos)
        << later.err;
    EXPECT_NE(later.err.find("1 coded frame(s) could not be logged"), std::string::npos)
        << later.err;
    EXPECT_EQ(later.err.find("raw log"), std::string::npos) << later.err;

    fs::create_directory(m_dir / "T240301.coded");
    const SRunResult first = Run("--json --log " + start + "coded.wav");
    EXPECT_EQ(first.nExit, 1) << first.err;
    EXPECT_EQ(first.err, "quadrel-rx: cannot write the day's coded log 'T240301.coded': Is a "
                         "directory\n");
}

} // namespace
