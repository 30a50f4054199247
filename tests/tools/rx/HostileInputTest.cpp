// The headless receiver given what no recorder should make but anyone can send: samples
// that are not numbers, datagrams that are not whole samples, a standard input that was
// closed before it started.
#include "ChildProcess.h"
#include "EventWait.h"
#include "HeadlessReceiverFixture.h"
#include "SoundFileFixture.h"
#include "UdpPorts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr const char* kNonFiniteNote = "holds samples that are not finite numbers";

// Samples on the 16-bit scale as 32-bit float bytes at full scale 1, with a NaN and an
// infinity in place of two samples at about 5 s.
std::vector<unsigned char> FloatBytesWithNonFinite(const std::vector<double>& signal, int nRate)
{
    std::vector<float> values;
    for (const double dSample : signal)
        values.push_back(static_cast<float>(dSample / 32768.0));
    values.at(static_cast<size_t>(5 * nRate)) = std::numeric_limits<float>::quiet_NaN();
    values.at(static_cast<size_t>(5 * nRate) + 7) = -std::numeric_limits<float>::infinity();
    std::vector<unsigned char> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A 32-bit float WAV whose samples are bytes: written by libsndfile, its data replaced.
std::string FloatWav(const fs::path& path, const std::vector<double>& signal, int nRate)
{
    std::string error =
        WriteSoundFile(path.string(), signal, nRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    if (!error.empty())
        return error;
    std::string file = ReadFile(path);
    const size_t nData = file.find("data");
    const std::vector<unsigned char> bytes = FloatBytesWithNonFinite(signal, nRate);
    if (nData == std::string::npos || file.size() < nData + 8 + bytes.size())
        return "no data chunk of the expected size";
    std::memcpy(file.data() + nData + 8, bytes.data(), bytes.size());
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<long>(file.size()));
    return "";
}

TEST_F(HeadlessReceiver, SamplesThatAreNotNumbersAreReadAsZeroAndSaidOnce)
{
    const std::vector<BlockData> sent = RandomBlocks(3, 61);
    ASSERT_EQ(FloatWav(m_dir / "float8k.wav", Beacon(sent, 8000), 8000), "");
    // Resampled: one NaN would otherwise fill the converter's state for good.
    ASSERT_EQ(FloatWav(m_dir / "float48k.wav", Beacon(sent, 48000), 48000), "");
    const std::vector<unsigned char> raw = FloatBytesWithNonFinite(Beacon(sent, 8000), 8000);
    std::ofstream(m_dir / "in.f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<long>(raw.size()));

    struct SCase
    {
        std::string args;
        std::string stdinFile;
    };
    const SCase cases[] = {
        {"--json float8k.wav", ""},
        {"--json float48k.wav", ""},
        {"--json --format f32 -", "in.f32"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.args);
        const SRunResult result =
            Run(c.args, c.stdinFile.empty() ? "" : (m_dir / c.stdinFile).string());
        EXPECT_EQ(result.nExit, 0) << result.err;
        EXPECT_EQ(JsonBlocks(result.out), Hexes(sent)) << result.err;
        EXPECT_EQ(Count(result.err, kNonFiniteNote), 1u) << result.err;
        EXPECT_NE(result.err.find(", the first at 5.000 s"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("2 sample(s) that were not finite numbers read as 0"),
                  std::string::npos)
            << result.err;
    }
}

TEST_F(HeadlessReceiver, DatagramsThatAreNotWholeSamplesAreIgnoredAndOnlyASignalEndsTheRun)
{
    const CEventWait wait;
    const int nPort = FreeUdpPorts(1).at(0);
    const std::vector<BlockData> sent = RandomBlocks(2, 62);
    const std::vector<unsigned char> bytes = FloatBytesWithNonFinite(Beacon(sent, 8000), 8000);
    CChildProcess rx(QUADREL_RX,
                     {"--json", "--format", "f32", "--rate", "8000", "--udp",
                      "127.0.0.1:" + std::to_string(nPort)},
                     m_dir.Path());
    ASSERT_TRUE(rx.Started());
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    // Empty, shorter than a sample, and a sample and a half.
    const unsigned char junk[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(SendDatagrams("127.0.0.1", nPort, junk, {0, 1, 3, 2}));
    ASSERT_TRUE(wait.Until(
        [&] { return rx.Err().find("is not whole samples of 4 bytes") != std::string::npos; }))
        << rx.Err();
    // 1024 samples a datagram, eight times faster than real time.
    for (size_t n = 0; n < bytes.size(); n += 4096)
    {
        ASSERT_TRUE(SendDatagrams("127.0.0.1", nPort, bytes.data() + n,
                                  {std::min<size_t>(4096, bytes.size() - n)}));
        std::this_thread::sleep_for(std::chrono::microseconds(1024 * 1000000 / 8000 / 8));
    }
    EXPECT_TRUE(wait.Until([&] { return JsonBlocks(rx.Out()).size() >= 2; })) << rx.Err();
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_EQ(JsonBlocks(rx.Out()), Hexes(sent)) << rx.Err();
    EXPECT_NE(rx.Err().find("4 datagram(s) ignored as not whole samples"), std::string::npos)
        << rx.Err();
    EXPECT_EQ(Count(rx.Err(), kNonFiniteNote), 1u) << rx.Err();
    EXPECT_NE(rx.Err().find("(stopped)"), std::string::npos) << rx.Err();
}

TEST_F(HeadlessReceiver, AClosedStandardInputIsAnErrorInWords)
{
    for (const char* pArgs : {"-", "--format f32 --rate 48000 -", "--json -"})
    {
        SCOPED_TRACE(pArgs);
        // The bound only keeps a run that would wait forever from holding up the suite.
        const SRunResult result =
            RunShell("timeout 60 '" QUADREL_RX "' " + std::string(pArgs) + " <&-");
        EXPECT_EQ(result.nExit, 1) << result.err;
        EXPECT_EQ(result.err, "quadrel-rx: cannot read standard input: it is closed\n");
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
