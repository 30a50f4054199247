/*
 * Feeds made-up coded frames to CCodedFrameList and compares its tab text, hex dump, counts and
 * log file with values worked out here. MakeFrame derives bytes, verdict and correction counts
 * from the frame's number, so an expected entry can be rebuilt from that number alone. The first
 * test leaves logging off and walks the whole display text; the second turns logging on frame by
 * frame and reads the file back. Both pass times counted from kNoon, so the expected times and log
 * name stay fixed.
 */
#include "CodedFrameList.h"

#include "CodedFrameLog.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// A frame whose text lines read "frame <n>" and then its number's letter.
RX_CODED_FRAME MakeFrame(int nNumber, bool bDecoded)
{
    RX_CODED_FRAME frame{};
    // The letter fills the whole frame first and the name then overwrites its start without a
    // terminator, so frame 8 begins "frame 8iii". The letter after the digits tells "frame 1b"
    // from "frame 10k" in a search.
    for (int n = 0; n < RX_CODED_FRAME_BYTES; ++n)
        frame.bytes[n] = static_cast<unsigned char>('a' + nNumber % 26);
    const std::string name = "frame " + std::to_string(nNumber);
    std::copy(name.begin(), name.end(), frame.bytes);
    frame.bDecoded = bDecoded ? 1 : 0;
    // The -1 marks codeword 0 as the one that failed, which the header must name. A decoded frame
    // 10 gets 10 and 1, shown as "10+1".
    frame.nCorrected[0] = bDecoded ? nNumber % 17 : -1;
    frame.nCorrected[1] = bDecoded ? 1 : 4;
    return frame;
}

std::string ReadFile(const std::string& name)
{
    // A file that cannot be opened gives an empty string, so a missing log shows up as a mismatch.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr std::time_t kNoon = 1797508800; // 2026-12-17 12:00:00 UTC

} // namespace

TEST(CodedFrameList, ShowsTheLatestFramesNewestFirstWithTimeAndVerdict)
{
    CCodedFrameList list;
    EXPECT_EQ(list.TabText(), "");
    EXPECT_EQ(list.LastFrameHex(), "");
    // More than the tab keeps; every third one failed.
    const int nFrames = CCodedFrameList::kShown + 3;
    for (int n = 0; n < nFrames; ++n)
        EXPECT_EQ(list.Add(MakeFrame(n, n % 3 != 2), kNoon + 13 * n, false), 0);
    EXPECT_EQ(list.Count(), nFrames);
    // Frames 2, 5, 8 and so on fail, which makes nFrames / 3 of them: with 11 frames, 3 fail and 8
    // decode.
    EXPECT_EQ(list.DecodedCount(), nFrames - nFrames / 3);

    const std::string text = list.TabText();
    // Offset of the next expected entry; it must end exactly at the text's end, so extra text
    // between or after entries is caught too.
    size_t nAt = 0;
    for (int n = nFrames - 1; n >= nFrames - CCodedFrameList::kShown; --n)
    {
        const RX_CODED_FRAME frame = MakeFrame(n, n % 3 != 2);
        char szTime[32];
        const std::time_t tFrame = kNoon + 13 * n;
        std::tm utc{};
        gmtime_r(&tFrame, &utc);
        std::strftime(szTime, sizeof szTime, "%Y-%m-%d %H:%M:%S UTC  ", &utc);
        const std::string header =
            szTime + (frame.bDecoded
                          ? "RS corrected " + std::to_string(frame.nCorrected[0]) + "+1 bytes\n"
                          : std::string("FAILED (RS codeword 0)\n"));
        // Stops at the first mismatch, since every later offset builds on this one.
        ASSERT_EQ(text.compare(nAt, header.size(), header), 0) << n << "\n" << text;
        nAt += header.size();
        const std::string body =
            frame.bDecoded
                ? std::string(reinterpret_cast<const char*>(frame.bytes), 64) + "\n" +
                      std::string(reinterpret_cast<const char*>(frame.bytes) + 64, 64) + "\n" +
                      std::string(reinterpret_cast<const char*>(frame.bytes) + 128, 64) + "\n" +
                      std::string(reinterpret_cast<const char*>(frame.bytes) + 192, 64) + "\n\n"
                : std::string(CCodedFrameList::kNotDecodedText) + "\n";
        ASSERT_EQ(text.compare(nAt, body.size(), body), 0) << n << "\n" << text;
        nAt += body.size();
    }
    EXPECT_EQ(nAt, text.size());
    // A failed frame's bytes never appear as text.
    EXPECT_EQ(text.find("frame 8i"), std::string::npos);
    // With kShown + 3 frames added, 0 to 2 have dropped out and 3 is the oldest left.
    EXPECT_EQ(text.find("frame 1b"), std::string::npos); // gone from the tab
    EXPECT_NE(text.find("frame 3d"), std::string::npos);

    // The last frame's hex dump, with its header.
    const std::string hex = list.LastFrameHex();
    EXPECT_EQ(hex.find("\n\nLast coded frame, "), 0u);
    EXPECT_NE(hex.find("RS corrected 10+1 bytes\n66 72 61 6d 65 20 31 30 "), std::string::npos)
        << hex;

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.DecodedCount(), 0);
    EXPECT_EQ(list.TabText(), "");
    EXPECT_EQ(list.LastFrameHex(), "");
}

TEST(CodedFrameList, LogsOnlyDecodedFramesWhileLoggingIsOn)
{
    CScratchDirectory dir("coded_log", true);
    CCodedFrameList list;
    const RX_CODED_FRAME first = MakeFrame(1, true);
    const RX_CODED_FRAME failed = MakeFrame(2, false);
    const RX_CODED_FRAME unlogged = MakeFrame(3, true);
    const RX_CODED_FRAME last = MakeFrame(4, true);
    EXPECT_EQ(list.Add(first, kNoon, true), 0);
    EXPECT_EQ(list.Add(failed, kNoon + 13, true), 0);
    EXPECT_EQ(list.Add(unlogged, kNoon + 26, false), 0);
    EXPECT_EQ(list.Add(last, kNoon + 39, true), 0);
    EXPECT_EQ(list.LastLogName(), "T261217.coded");
    EXPECT_EQ(list.LastLogName(), CodedFrameLog::FileName(kNoon));
    // Two whole records back to back, in the order added: neither the failed frame nor the one
    // added with logging off leaves bytes behind.
    EXPECT_EQ(ReadFile(list.LastLogName()),
              std::string(reinterpret_cast<const char*>(first.bytes), RX_CODED_FRAME_BYTES) +
                  std::string(reinterpret_cast<const char*>(last.bytes), RX_CODED_FRAME_BYTES));

    // A log that cannot be written is reported with its reason.
    std::filesystem::remove(list.LastLogName());
    // A directory under the log's name makes opening it for writing fail whatever the user's
    // permissions.
    std::filesystem::create_directory(list.LastLogName());
    EXPECT_NE(list.Add(first, kNoon + 52, true), 0);
}
