// --record FILE: what the receiver hears kept as a WAV file that decodes again later, from
// standard input, UDP and the sound card; a file that exists is kept unless --force, and
// the header is finished however the run ends.
#include "AlsaTestCapture.h"
#include "ChildProcess.h"
#include "EventWait.h"
#include "HeadlessReceiverFixture.h"
#include "UdpPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct SWav
{
    bool bValid = false; // mono 16-bit PCM at 8000 samples/s, its sizes those of the file
    std::vector<int16_t> samples;
};

// Expects the samples to start at byte 44, right after a fixed header. A shorter file comes back
// invalid and empty; a longer one has its samples filled in even when the header is wrong, so
// callers check bValid as well.
SWav ReadReceiverWav(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    SWav wav;
    if (bytes.size() < 44)
        return wav;
    // memcpy reads the field at any offset without alignment trouble. The bytes are taken in the
    // host's order, so this relies on a little-endian machine.
    auto le32 = [&](size_t n)
    {
        uint32_t nValue = 0;
        std::memcpy(&nValue, bytes.data() + n, 4);
        return nValue;
    };
    auto le16 = [&](size_t n)
    {
        uint16_t nValue = 0;
        std::memcpy(&nValue, bytes.data() + n, 2);
        return nValue;
    };
    // Both size fields are tied to the real length, so a header never finished after the samples
    // were written fails here. With 4096 samples the file has 8236 bytes, the field at 40 must say
    // 8192 and the one at 4 must say 8228.
    wav.bValid = bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 8, "WAVEfmt ") == 0 &&
                 le16(20) == 1 && le16(22) == 1 && le32(24) == 8000 && le16(34) == 16 &&
                 bytes.compare(36, 4, "data") == 0 && le32(40) == bytes.size() - 44 &&
                 le32(4) == bytes.size() - 8;
    // The division drops an odd last byte, and the copy below takes its length from the rounded
    // count, so it stays inside the file's bytes.
    wav.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, 2 * wav.samples.size());
    return wav;
}

std::vector<unsigned char> RawBytes(const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes(2 * samples.size());
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// "recorded 12.3 s (98304 samples) to 'rec.wav'": the samples said.
long SamplesSaid(const std::string& err, const std::string& file)
{
    // The file name is looked for only from the "recorded" line on. The number is read after the
    // next bracket, where atol stops at the space. Without such a line the result is -1, which no
    // sample count can equal.
    const size_t nAt = err.find("quadrel-rx: recorded ");
    if (nAt == std::string::npos ||
        err.find("samples) to '" + file + "'", nAt) == std::string::npos)
        return -1;
    return std::atol(err.c_str() + err.find('(', nAt) + 1);
}

TEST_F(HeadlessReceiver, RecordKeepsWhatStandardInputGaveAndItDecodesAgain)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 41);
    Recording(sent, "pass.wav");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the receiver reads it.
    std::ofstream(m_dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(m_samples.data()),
               static_cast<long>(2 * m_samples.size()));
    const SRunResult first = Run("--json --record rec.wav -", (m_dir / "in.raw").string());
    EXPECT_EQ(first.nExit, 0) << first.err;
    EXPECT_EQ(JsonBlocks(first.out), Hexes(sent)) << first.err;

    const SWav wav = ReadReceiverWav(m_dir / "rec.wav");
    EXPECT_TRUE(wav.bValid);
    // The samples as they came, the last pass filled up with silence.
    ASSERT_GE(wav.samples.size(), m_samples.size());
    // At most 2047 samples of filling are allowed: 5000 samples in would give 6144 in the file,
    // three passes of 2048.
    EXPECT_LT(wav.samples.size(), m_samples.size() + 2048);
    EXPECT_EQ(wav.samples.size() % 2048, 0u);
    // std::equal reads as many samples from the recording as were sent, which the ASSERT_GE above
    // makes sure are there.
    EXPECT_TRUE(std::equal(m_samples.begin(), m_samples.end(), wav.samples.begin()));
    EXPECT_EQ(SamplesSaid(first.err, "rec.wav"), static_cast<long>(wav.samples.size()))
        << first.err;

    const SRunResult again = Run("--json rec.wav");
    EXPECT_EQ(JsonBlocks(again.out), Hexes(sent)) << again.err;
}

TEST_F(HeadlessReceiver, RecordReplacesAFileThatExistsOnlyWithForce)
{
    Recording(RandomBlocks(1, 42), "pass.wav");
    std::ofstream(m_dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(m_samples.data()),
               static_cast<long>(2 * m_samples.size()));
    // Text that is no WAV file, so that any write to it by a refused run shows in the comparison
    // below.
    std::ofstream(m_dir / "kept.wav") << "a recording of last night's pass";
    for (const char* pszArgs : {"--record kept.wav -", "--live --record kept.wav"})
    {
        SCOPED_TRACE(pszArgs);
        const SRunResult refused = Run(pszArgs, (m_dir / "in.raw").string());
        EXPECT_EQ(refused.nExit, 1);
        // The whole of standard error is compared, so the refusal must be the only thing said, for
        // --live too.
        EXPECT_EQ(refused.err, "quadrel-rx: --record: 'kept.wav' exists; --force replaces it\n");
        EXPECT_EQ(ReadFile(m_dir / "kept.wav"), "a recording of last night's pass");
    }
    // The refused runs left the text in place, so --force really has a file to replace here.
    const SRunResult forced = Run("--force --record kept.wav -", (m_dir / "in.raw").string());
    EXPECT_EQ(forced.nExit, 0) << forced.err;
    EXPECT_TRUE(ReadReceiverWav(m_dir / "kept.wav").bValid);
    const SRunResult nowhere = Run("--record no/such/dir.wav -", (m_dir / "in.raw").string());
    EXPECT_EQ(nowhere.nExit, 1);
    EXPECT_NE(nowhere.err.find("--record: cannot create 'no/such/dir.wav': No such file"),
              std::string::npos)
        << nowhere.err;
}

TEST_F(HeadlessReceiver, RecordOfUdpIsFinishedWhenASignalStopsTheRun)
{
    const CEventWait wait;
    const int nPort = FreeUdpPorts(1).at(0);
    Recording(RandomBlocks(1, 43), "pass.wav");
    CChildProcess rx(QUADREL_RX,
                     {"--json", "--rate", "8000", "--record", "udp.wav", "--udp",
                      "127.0.0.1:" + std::to_string(nPort)},
                     m_dir.Path());
    // A datagram sent before the receiver has its socket would be lost, so sending waits for this
    // message.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    const std::vector<unsigned char> bytes = RawBytes(m_samples);
    // Each datagram carries up to 2048 samples. The last takes what is left: 10000 bytes go as
    // 4096, 4096 and 1808.
    for (size_t n = 0; n < bytes.size(); n += 4096)
        ASSERT_TRUE(SendDatagrams("127.0.0.1", nPort, bytes.data() + n,
                                  {std::min<size_t>(4096, bytes.size() - n)}));
    // The signal must not come before the block is decoded, or the stop could cut it off.
    ASSERT_TRUE(wait.Until([&] { return JsonBlocks(rx.Out()).size() == 1; })) << rx.Err();
    rx.Signal(SIGTERM);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    const SWav wav = ReadReceiverWav(m_dir / "udp.wav");
    EXPECT_TRUE(wav.bValid);
    EXPECT_EQ(SamplesSaid(rx.Err(), "udp.wav"), static_cast<long>(wav.samples.size())) << rx.Err();
    // Whole passes of what came, the one the stop cut short filled up with silence.
    EXPECT_EQ(wav.samples.size() % 2048, 0u);
    // The block can be decoded before the last datagrams are read, so the stop may leave the end
    // of the signal out of the file.
    EXPECT_GT(wav.samples.size(), m_samples.size() / 2);
    // The recording may be shorter or longer than what was sent. Of 5000 sent and 6144 recorded,
    // 5000 are compared and the other 1144 must be zero; of 4096 recorded, all are compared and
    // none are left to check.
    const size_t nCame = std::min(wav.samples.size(), m_samples.size());
    EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.begin() + static_cast<long>(nCame),
                           m_samples.begin()));
    EXPECT_TRUE(std::all_of(wav.samples.begin() + static_cast<long>(nCame), wav.samples.end(),
                            [](int16_t n) { return n == 0; }));
}

TEST_F(HeadlessReceiver, RecordOfTheSoundCardComesFromTheEngineAndDecodesAgain)
{
    CAlsaTestCapture capture;
    const std::vector<BlockData> sent = RandomBlocks(2, 44);
    SBeaconOptions options;
    options.nIdleBetween = 0;
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);
    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--live", "--json", "--record", "live.wav"}, m_dir.Path());
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    capture.Feed(signal, 64);
    // Then silence, as a sound card goes on delivering, until the receiver has stopped.
    std::atomic<bool> bStopped{false};
    std::thread silence(
        [&]
        {
            while (!bStopped)
                capture.Feed(std::vector<int16_t>(2048, 0), 64);
        });
    // This must not be an ASSERT: returning while the thread is still joinable would end the whole
    // test program through std::terminate.
    EXPECT_TRUE(wait.Until([&] { return JsonBlocks(rx.Out()).size() == 2; })) << rx.Err();
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    // Set only once the wait for the receiver is over, so that samples keep coming while it shuts
    // down. The join must follow before capture and bStopped, which the thread uses by reference,
    // go out of scope.
    bStopped = true;
    silence.join();

    const SWav wav = ReadReceiverWav(m_dir / "live.wav");
    EXPECT_TRUE(wav.bValid);
    // Only the length is checked against the signal here; that the content is right is shown by
    // decoding the file again below.
    EXPECT_GE(wav.samples.size(), signal.size());
    EXPECT_EQ(SamplesSaid(rx.Err(), "live.wav"), static_cast<long>(wav.samples.size())) << rx.Err();
    const SRunResult again = Run("--json live.wav");
    EXPECT_EQ(JsonBlocks(again.out), Hexes(sent)) << again.err;
}

} // namespace
