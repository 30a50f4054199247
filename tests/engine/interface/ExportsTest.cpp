// The library's exports as a host sees them: fixed answers, clamps, and whole runs
// on recordings.
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "ScratchDirectory.h"
#include "Transmission.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The error text of the engine as loaded, taken before any test runs: the tests share
// the one engine in any order, and no export clears an error text once set.
class CFreshEngine : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::memset(m_szErrorText, 'x', sizeof(m_szErrorText));
        fnGetErrorString(m_szErrorText);
    }

    static char m_szErrorText[48];
};

char CFreshEngine::m_szErrorText[48];
::testing::Environment* const g_pFreshEngine =
    ::testing::AddGlobalTestEnvironment(new CFreshEngine);

// Each test runs in a scratch current directory, where the engine writes CorData.prn,
// and leaves the engine stopped, tuned to its resting frequency and playing recordings at
// the audio's pace.
class Exports : public ::testing::Test
{
protected:
    void SetUp() override { m_hWnd = RegisterMessageWindow(nullptr, nullptr); }
    void TearDown() override
    {
        fnStopReceive();
        fnSetRXFrequency(1600);
        fnSetPlaybackPace(1.0);
        fnSetCorrelationFile("CorData.prn");
        fnSetDetector(RX_DETECTOR_DIFFERENTIAL);
        fnSetRepairLevel(0);
        UnregisterMessageWindow(m_hWnd);
    }

    // A recording played to its end is played as fast as the host reads its spectra: the
    // tests read each one, as a display does, so the receiver sees every pass as it would
    // at the audio's pace.
    static void PlayAsFastAsServed() { ASSERT_EQ(fnSetPlaybackPace(0.0), 0.0); }

    std::string WriteRecording(const std::vector<BlockData>& blocks, int nIdleBefore = 40)
    {
        SBeaconOptions options;
        options.nIdleBefore = nIdleBefore;
        options.nIdleBetween = 20;
        const std::string path = (m_dir / "beacon.wav").string();
        std::string error;
        EXPECT_TRUE(WriteWavFile(path, SynthesizeBeacon(blocks, options), 8000, &error)) << error;
        return path;
    }

    // Handles the host's side of a run until the status says stop or the time is up:
    // reads the spectrum after every update (as the display does) and the block after
    // every block message.
    void Serve(int nSeconds, int nUntilStatus)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        std::vector<int> spectrum(1024);
        MSG msg{};
        while (std::chrono::steady_clock::now() < end && WaitMessageA(&msg, m_hWnd, 500))
        {
            if (msg.message == WM_RX_UPDATE)
            {
                ++m_nUpdates;
                fnGetFFTData(spectrum.data(), 0, 486);
            }
            else if (msg.message == WM_RX_BLOCK)
            {
                FramedBlock block;
                m_verdicts.push_back(fnGetDataBlock(block.data()));
                EXPECT_EQ(m_verdicts.back(), static_cast<int>(msg.wParam));
                m_blocks.push_back(block);
            }
            else if (msg.message == WM_RX_STATUS)
            {
                m_statuses.push_back(static_cast<int>(msg.wParam));
                if (static_cast<int>(msg.wParam) == nUntilStatus)
                    return;
            }
        }
    }

    // Plays a run to its end as a display does, reading the spectrum after every update;
    // hands every block and coded frame message to take. False when the end did not come
    // within two minutes.
    bool PlayToTheEnd(const std::function<void(const MSG&)>& take)
    {
        std::vector<int> spectrum(1024);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        MSG msg{};
        while (std::chrono::steady_clock::now() < end && WaitMessageA(&msg, m_hWnd, 500))
        {
            if (msg.message == WM_RX_UPDATE)
                fnGetFFTData(spectrum.data(), 0, 486);
            else if (msg.message == WM_RX_BLOCK || msg.message == WM_RX_CODED_FRAME)
                take(msg);
            else if (msg.message == WM_RX_STATUS && msg.wParam == RXS_END_OF_DATA)
                return true;
        }
        return false;
    }

    CScratchDirectory m_dir{"quadrel_exports", true};
    HWND m_hWnd = nullptr;
    int m_nUpdates = 0;
    std::vector<int> m_statuses;
    std::vector<int> m_verdicts;
    std::vector<FramedBlock> m_blocks;
};

TEST_F(Exports, FixedAnswers)
{
    EXPECT_EQ(fnGetDLLVersion(), QUADREL_VERSION_MAJOR * 100 + QUADREL_VERSION_MINOR);

    int sync[10] = {};
    EXPECT_EQ(fnGetSyncData(sync), 500);
    for (int v : sync)
        EXPECT_EQ(v, 500);

    double d1 = -1.0, d2 = -1.0;
    fnGetDebugData(&d1, &d2);
    EXPECT_EQ(d2, 0.0);

    EXPECT_STREQ(CFreshEngine::m_szErrorText, "");
}

TEST_F(Exports, FrequencyIsClampedAndTaken)
{
    struct SCase
    {
        int nAsked, nTaken;
    };
    for (const SCase& c : {SCase{5000, 3400}, SCase{100, 200}, SCase{200, 200}, SCase{3400, 3400},
                           SCase{-7, 200}, SCase{1234, 1234}})
    {
        EXPECT_EQ(fnSetRXFrequency(c.nAsked), c.nTaken) << c.nAsked;
        EXPECT_EQ(fnGetRXFrequency(), c.nTaken) << c.nAsked;
    }
}

TEST_F(Exports, RepairLevelIsClampedAndNothingIsRepairedBeforeABlock)
{
    for (const auto& [nAsked, nTaken] : {std::pair{2, 2}, {5, 2}, {-1, 0}, {1, 1}, {0, 0}})
        EXPECT_EQ(fnSetRepairLevel(nAsked), nTaken) << nAsked;
    EXPECT_EQ(fnGetRepairedBits(), 0);
}

TEST_F(Exports, DetectorIsClampedToTheTwoKinds)
{
    for (const auto& [nAsked, nTaken] : {std::pair{RX_DETECTOR_COHERENT, RX_DETECTOR_COHERENT},
                                         {7, RX_DETECTOR_COHERENT},
                                         {-2, RX_DETECTOR_DIFFERENTIAL},
                                         {RX_DETECTOR_COHERENT, RX_DETECTOR_COHERENT},
                                         {RX_DETECTOR_DIFFERENTIAL, RX_DETECTOR_DIFFERENTIAL}})
        EXPECT_EQ(fnSetDetector(nAsked), nTaken) << nAsked;
}

TEST_F(Exports, SpectrumRangeIsClampedAndStoppedReceiverReadsZeros)
{
    std::vector<int> out(1024, -1);
    EXPECT_EQ(fnGetFFTData(out.data(), -5, 2000), 0);
    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ(out[n], 0) << n;

    std::vector<int> untouched(1024, -1);
    fnGetFFTData(untouched.data(), 1022, 1);
    for (int v : untouched)
        ASSERT_EQ(v, -1);

    // nLast below 1 becomes 1, nFirst above 1022 becomes 1022.
    std::vector<int> two(1024, -1);
    fnGetFFTData(two.data(), 0, -3);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 0);
    EXPECT_EQ(two[2], -1);
}

TEST_F(Exports, StopWithoutWorkerDoesNothing)
{
    fnStopReceive();
    EXPECT_FALSE(fs::exists("CorData.prn"));
}

TEST_F(Exports, UnusableRecordingsAreRefusedWithTheirCode)
{
    const std::string text = (m_dir / "notes.wav").string();
    std::ofstream(text) << "these are not samples";
    SBeaconOptions options;
    const std::vector<int16_t> samples = SynthesizeBeacon({}, options);
    const std::string fast = (m_dir / "fast.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(fast, samples, 11025, &error));
    const std::string rare = (m_dir / "rare.wav").string();
    ASSERT_TRUE(WriteWavFile(rare, samples, 48000, &error));

    struct SCase
    {
        std::string path;
        int nCode;
    };
    for (const SCase& c : {SCase{(m_dir / "missing.wav").string(), 101}, SCase{text, 102},
                           SCase{fast, 32}, SCase{rare, 105}})
    {
        EXPECT_EQ(fnStartWaveReceive(m_hWnd, c.path.c_str()), c.nCode) << c.path;
        MSG msg{};
        EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
    }
    // Nothing was started, so a stop writes nothing.
    fnStopReceive();
    EXPECT_FALSE(fs::exists("CorData.prn"));
}

TEST_F(Exports, BeaconTrackMeasuresTheCarrierOfARecording)
{
    // 6 s of the beacon's idle bytes 50.4 Hz above the resting frequency, at 16 dB, from a
    // transmitter that filters its keying, as real ones do.
    SBeaconOptions options;
    options.dCarrierHz = 1650.4;
    options.dTxFilterHz = 1200.0;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    options.nIdleBefore = 300;
    const std::string path = (m_dir / "idle.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, SynthesizeBeacon({}, options), 8000, &error)) << error;
    fnSetRXFrequency(1600); // held, as a host's click holds it: the carrier is within reach

    PlayAsFastAsServed();
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(30, RXS_END_OF_DATA);
    RX_BEACON_TRACK track{};
    ASSERT_EQ(fnGetBeaconTrack(&track), 1);
    EXPECT_EQ(track.bLocked, 1);
    EXPECT_NEAR(track.dFrequencyHz, 1650.4, 0.5);
    EXPECT_GT(track.dUncertaintyHz, 0.0);
    EXPECT_LT(track.dUncertaintyHz, 0.1);
    EXPECT_NEAR(track.dCn0DbHz, 16.0 + 26.0, 0.5);
    EXPECT_GT(track.dSeconds, 4.0);
    EXPECT_LE(track.dSeconds, 6.0);
    EXPECT_EQ(track.nFlags, 0);
}

TEST_F(Exports, PlaybackPaceIsClampedToAShareOfTheAudiosTime)
{
    const double dNotANumber = std::nan("");
    for (const auto& [dAsked, dTaken] : {std::pair{0.25, 0.25},
                                         {0.0, 0.0},
                                         {1.0, 1.0},
                                         {-0.5, 0.0},
                                         {7.0, 1.0},
                                         {dNotANumber, 1.0}})
        EXPECT_EQ(fnSetPlaybackPace(dAsked), dTaken) << dAsked;
}

// Below the audio's pace a pass waits for the host to read the spectrum of the pass
// before, however long the host takes, and the recording goes on once it has.
TEST_F(Exports, BelowTheAudiosPaceEachPassWaitsForTheHostsSpectrumRead)
{
    const std::vector<BlockData> sent = RandomBlocks(1, 12);
    const std::string path = WriteRecording(sent);
    PlayAsFastAsServed();
    ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    std::vector<int> spectrum(1024);
    MSG msg{};
    for (int nPass = 1; nPass <= 3; ++nPass)
    {
        bool bUpdate = false;
        while (!bUpdate && WaitMessageA(&msg, m_hWnd, 5000))
            bUpdate = msg.message == WM_RX_UPDATE;
        ASSERT_TRUE(bUpdate) << nPass;
        // Unread, for longer than a pass at the audio's pace: no next pass.
        while (WaitMessageA(&msg, m_hWnd, 400))
            ASSERT_NE(msg.message, static_cast<unsigned>(WM_RX_UPDATE))
                << "pass " << nPass + 1 << " came before the spectrum of pass " << nPass
                << " was read";
        fnGetFFTData(spectrum.data(), 0, 486);
    }
    Serve(60, RXS_END_OF_DATA);
    ASSERT_FALSE(m_statuses.empty());
    EXPECT_EQ(m_statuses.back(), RXS_END_OF_DATA);
    EXPECT_EQ(m_blocks, std::vector<FramedBlock>({FrameBlock(sent[0])}));
}

TEST_F(Exports, RecordingIsDecodedBlockByBlockAndEndsByItself)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 11);
    const std::string path = WriteRecording(sent);

    PlayAsFastAsServed();
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);

    ASSERT_FALSE(m_statuses.empty());
    EXPECT_EQ(m_statuses.front(), RXS_LOOKING_FOR_SIGNAL);
    EXPECT_EQ(m_statuses.back(), RXS_END_OF_DATA);
    ASSERT_EQ(m_blocks.size(), 2u);
    for (size_t n = 0; n < 2; ++n)
    {
        EXPECT_EQ(m_verdicts[n], 1);
        EXPECT_EQ(m_blocks[n], FrameBlock(sent[n]));
    }
    EXPECT_GT(m_nUpdates, 80);

    // The run ended itself: a stop afterwards has nothing to do.
    fnStopReceive();
    EXPECT_FALSE(fs::exists("CorData.prn"));
    // And the next recording starts as the first did.
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
}

// What the receiver hears, kept to be decoded again: the run started next writes every
// pass its demodulator gets into the file, whose header is finished when the run ends; a
// later run records nothing unless asked again.
TEST_F(Exports, InputRecordingKeepsEveryPassOfTheNextRun)
{
    // A ramp over six passes: a pass missing, repeated or out of place shows.
    std::vector<int16_t> played(6 * 2048);
    for (size_t n = 0; n < played.size(); ++n)
        played[n] = static_cast<int16_t>(static_cast<int>(n * 7 % 20000) - 10000);
    const std::string path = (m_dir / "ramp.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, played, 8000, &error)) << error;
    const fs::path heard = m_dir / "heard.wav";
    ASSERT_EQ(fnSetInputRecording(heard.c_str()), 0);
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);
    ASSERT_EQ(m_statuses.back(), RXS_END_OF_DATA);
    fnStopReceive();

    auto file = [&]
    {
        std::ifstream in(heard, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The passes as played, and the silence the engine goes on with after the recording's
    // end, as the demodulator got them.
    const std::string bytes = file();
    ASSERT_GE(bytes.size(), 44 + 2 * played.size());
    uint32_t nDataBytes = 0;
    std::memcpy(&nDataBytes, bytes.data() + 40, 4);
    EXPECT_EQ(nDataBytes, bytes.size() - 44);
    EXPECT_EQ(nDataBytes % (2 * 2048), 0u);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, played.data(), 2 * played.size()), 0);
    EXPECT_TRUE(std::all_of(bytes.begin() + 44 + 2 * static_cast<long>(played.size()), bytes.end(),
                            [](char c) { return c == 0; }));

    // Once: the next run leaves it as it is.
    m_statuses.clear();
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);
    fnStopReceive();
    EXPECT_EQ(file(), bytes);

    // One that cannot be made says why; null forgets one not begun.
    errno = 0;
    EXPECT_EQ(fnSetInputRecording((m_dir / "no" / "such.wav").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    const fs::path forgotten = m_dir / "forgotten.wav";
    ASSERT_EQ(fnSetInputRecording(forgotten.c_str()), 0);
    EXPECT_EQ(fnSetInputRecording(nullptr), 0);
    m_statuses.clear();
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);
    EXPECT_EQ(fs::file_size(forgotten), 44u);
}

// A beacon far from the resting frequency whose first block begins 0.3 s into the
// recording, sooner than the carrier search can find it. Tuned before the engine's first
// start (as quadrel-rx --live --freq and a host restoring its tuning do), that first run
// must be tuned there from its start and receive both blocks.
TEST_F(Exports, TuningSetBeforeTheFirstStartHoldsInThatRun)
{
    constexpr int kBeaconHz = 3000;
    const std::vector<BlockData> sent = RandomBlocks(2, 41);
    SBeaconOptions options;
    options.dCarrierHz = kBeaconHz;
    options.nIdleBefore = 16;
    options.nIdleBetween = 20;
    const std::vector<int16_t> samples = SynthesizeBeacon(sent, options);

    // A decoder of the host's own receives both blocks, tuned or not (an untuned one looks
    // back once it has found the beacon); a tuning that took effect shows in the decoder's
    // frequency from the first pass on.
    const auto decode = [&samples](int nHz, int* pFirstPassHz)
    {
        HDECODER hDecoder = fnCreateDecoder(nHz);
        std::vector<FramedBlock> good;
        std::vector<double> pass(RX_PASS_SAMPLES);
        for (size_t nStart = 0; hDecoder && nStart < samples.size(); nStart += RX_PASS_SAMPLES)
        {
            for (size_t n = 0; n < pass.size(); ++n)
                pass[n] = nStart + n < samples.size() ? samples[nStart + n] : 0.0;
            FramedBlock block;
            fnDecodePass(hDecoder, pass.data(), nullptr);
            if (nStart == 0)
                *pFirstPassHz = fnGetDecoderFrequency(hDecoder);
            if (fnGetDecodedBlock(hDecoder, block.data()) == 1)
                good.push_back(block);
        }
        fnDestroyDecoder(hDecoder);
        return good;
    };
    const std::vector<FramedBlock> both = {FrameBlock(sent[0]), FrameBlock(sent[1])};
    int nUntunedHz = 0, nTunedHz = 0;
    ASSERT_EQ(decode(0, &nUntunedHz), both);
    ASSERT_EQ(decode(kBeaconHz, &nTunedHz), both);
    EXPECT_NEAR(nUntunedHz, 1600, 30);
    EXPECT_NEAR(nTunedHz, kBeaconHz, 30);

    const std::string path = (m_dir / "beacon.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, samples, 8000, &error)) << error;
    ASSERT_EQ(fnSetRXFrequency(kBeaconHz), kBeaconHz);
    PlayAsFastAsServed();
    ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);

    ASSERT_EQ(m_statuses.back(), RXS_END_OF_DATA);
    EXPECT_EQ(m_blocks, both);
    EXPECT_EQ(m_verdicts, std::vector<int>({1, 1}));
    RX_BEACON_TRACK track{};
    ASSERT_EQ(fnGetBeaconTrack(&track), 1);
    EXPECT_EQ(track.bLocked, 1);
    EXPECT_NEAR(track.dFrequencyHz, kBeaconHz, 1.0);
}

// The worker finds the same beacon late, untuned, and looks back: both blocks, each once,
// in order, the first posted as soon as the tracker has locked.
TEST_F(Exports, AnUntunedRunLooksBackForTheFirstBlock)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 41);
    SBeaconOptions options;
    options.dCarrierHz = 3000;
    options.nIdleBefore = 16;
    options.nIdleBetween = 20;
    const std::string path = (m_dir / "beacon.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, SynthesizeBeacon(sent, options), 8000, &error)) << error;
    PlayAsFastAsServed();
    ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    Serve(60, RXS_END_OF_DATA);

    ASSERT_EQ(m_statuses.back(), RXS_END_OF_DATA);
    EXPECT_EQ(m_blocks, std::vector<FramedBlock>({FrameBlock(sent[0]), FrameBlock(sent[1])}));
    EXPECT_EQ(m_verdicts, std::vector<int>({1, 1}));
}

TEST_F(Exports, StopWritesCorrelationDumpAndRestartWorks)
{
    const std::string path = WriteRecording({}, 600);
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        m_statuses.clear();
        EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
        Serve(2, -100);
        ASSERT_FALSE(m_statuses.empty());
        EXPECT_EQ(m_statuses.front(), RXS_LOOKING_FOR_SIGNAL);

        fs::remove("CorData.prn");
        fnStopReceive();
        std::ifstream dump("CorData.prn");
        ASSERT_TRUE(dump.good());
        std::vector<std::string> lines;
        for (std::string line; std::getline(dump, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), 231u);
        for (int n : {0, 5, 12, 230})
            EXPECT_EQ(lines[n], std::to_string(n) + ",0");
        EXPECT_EQ(lines[100].rfind("100,", 0), 0u);
        // After the stop the spectrum reads zeros.
        std::vector<int> out(512, -1);
        EXPECT_EQ(fnGetFFTData(out.data(), 0, 511), 0);
        EXPECT_EQ(out[200], 0);
    }
}

// The host says where the correlation table goes, or that it is not wanted; the name it
// gives is its own to free.
TEST_F(Exports, TheCorrelationFileGoesWhereTheHostSays)
{
    const std::string path = WriteRecording({}, 600);
    fs::create_directories("diagnostics");
    struct SCase
    {
        const char* pszSet; // nullptr: none
        const char* pszWritten;
    };
    const SCase cases[] = {
        {"diagnostics/table.prn", "diagnostics/table.prn"},
        {nullptr, nullptr},
        {"", nullptr},
        {"CorData.prn", "CorData.prn"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszSet ? c.pszSet : "(null)");
        std::string set = c.pszSet ? c.pszSet : "";
        EXPECT_EQ(fnSetCorrelationFile(c.pszSet ? set.c_str() : nullptr), 1);
        set.assign(set.size(), 'x'); // the engine kept a copy
        fs::remove("CorData.prn");
        fs::remove("diagnostics/table.prn");
        ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
        Serve(1, -100);
        fnStopReceive();
        for (const char* pszFile : {"CorData.prn", "diagnostics/table.prn"})
        {
            const bool bWanted = c.pszWritten && std::strcmp(pszFile, c.pszWritten) == 0;
            std::ifstream dump(pszFile);
            int nLines = 0;
            for (std::string line; std::getline(dump, line);)
                ++nLines;
            EXPECT_EQ(nLines, bWanted ? 231 : 0) << pszFile;
        }
    }
}

TEST_F(Exports, SecondStartRedirectsUpdatesToTheNewWindow)
{
    const std::string path = WriteRecording({}, 600);
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    const HWND hOther = RegisterMessageWindow(nullptr, nullptr);
    // How long it takes is measured by bench_engine_waits.
    EXPECT_EQ(fnStartSoundReceive(hOther, -1), RXS_LOOKING_FOR_SIGNAL);

    // Drain what the first window got so far, then only the new one hears updates.
    MSG msg{};
    while (PeekMessageA(&msg, m_hWnd))
    {
    }
    int nUpdates = 0;
    while (nUpdates < 3 && WaitMessageA(&msg, hOther, 2000))
        nUpdates += msg.message == WM_RX_UPDATE;
    EXPECT_EQ(nUpdates, 3);
    while (PeekMessageA(&msg, m_hWnd))
        EXPECT_NE(msg.message, static_cast<unsigned>(WM_RX_UPDATE));

    // It started nothing: the recording's run goes on to its end, which the new window hears.
    PlayAsFastAsServed();
    std::vector<int> spectrum(1024);
    fnGetFFTData(spectrum.data(), 0, 486); // the last pass's, left unread
    bool bEnded = false;
    while (!bEnded && WaitMessageA(&msg, hOther, 5000))
    {
        if (msg.message == WM_RX_UPDATE)
            fnGetFFTData(spectrum.data(), 0, 486);
        bEnded = msg.message == WM_RX_STATUS && msg.wParam == RXS_END_OF_DATA;
    }
    EXPECT_TRUE(bEnded);
    fnStopReceive();
    UnregisterMessageWindow(hOther);
}

TEST_F(Exports, SoundStartThatCannotOpenReportsErrorAndPostsNothing)
{
    const int nStatus = fnStartSoundReceive(m_hWnd, 99);
    EXPECT_GE(nStatus, 10);
    EXPECT_LE(nStatus, 33);
    char text[48];
    fnGetErrorString(text);
    EXPECT_GT(std::strlen(text), 0u);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
    fnStopReceive();
    EXPECT_FALSE(fs::exists("CorData.prn"));
    // The text stays after later successful starts.
    const std::string path = WriteRecording({}, 100);
    EXPECT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    char later[48];
    fnGetErrorString(later);
    EXPECT_STREQ(later, text);
}

} // namespace

namespace
{

// A host that reads nothing until the recording has played: every block and coded frame
// the engine announced is still there, oldest first, and once all are read the last one
// is read again.
TEST_F(Exports, AHostBehindReadsEveryBlockAndCodedFrameInOrder)
{
    const std::vector<BlockData> blocks = RandomBlocks(2, 31);
    const std::vector<CodedPayload> payloads = RandomPayloads(2, 32);
    SBeaconOptions options;
    options.nIdleBetween = 4;
    const std::string path = (m_dir / "beacon.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(
        path, SynthesizeBits(TransmissionBits(blocks, payloads, options), options), 8000, &error))
        << error;
    PlayAsFastAsServed();
    ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);

    std::vector<int> blockVerdicts, frameVerdicts;
    ASSERT_TRUE(PlayToTheEnd(
        [&](const MSG& msg)
        {
            (msg.message == WM_RX_BLOCK ? blockVerdicts : frameVerdicts)
                .push_back(static_cast<int>(msg.wParam));
        }));
    EXPECT_EQ(blockVerdicts, std::vector<int>({1, 1}));
    EXPECT_EQ(frameVerdicts, std::vector<int>({1, 1}));

    FramedBlock block;
    for (int nRead = 0; nRead < 3; ++nRead)
    {
        EXPECT_EQ(fnGetDataBlock(block.data()), 1);
        EXPECT_EQ(block, FrameBlock(blocks[nRead < 2 ? nRead : 1])) << nRead;
    }
    RX_CODED_FRAME frame;
    for (int nRead = 0; nRead < 3; ++nRead)
    {
        std::memset(&frame, 0xAA, sizeof(frame));
        EXPECT_EQ(fnGetCodedFrame(&frame), 1);
        const CodedPayload& sent = payloads[nRead < 2 ? nRead : 1];
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), frame.bytes)) << nRead;
        EXPECT_EQ(frame.nCorrected[0], 0);
        EXPECT_EQ(frame.nCorrected[1], 0);
    }
}

} // namespace

namespace
{

// What a run received, as comparable records: kind, verdict, bytes and the figures of its
// verdict (bits repaired, bytes corrected, detector).
struct SReceived
{
    int nKind = 0;
    int bGood = 0;
    std::vector<unsigned char> bytes;
    std::vector<int> figures;
    bool operator==(const SReceived&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SReceived& r)
{
    out << (r.nKind == RX_REPORT_BLOCK ? "block" : "frame") << (r.bGood ? " good" : " bad");
    for (int n : r.figures)
        out << " " << n;
    return out << " " << static_cast<int>(r.bytes.empty() ? -1 : r.bytes[0]);
}

// Decode Recording and Play Recording: a decoder with the worker's settings, fed the passes
// the worker plays, receives exactly what the worker posts.
TEST_F(Exports, ADecoderReceivesWhatTheWorkerReceives)
{
    const std::vector<BlockData> blocks = RandomBlocks(2, 61);
    const std::vector<CodedPayload> payloads = RandomPayloads(1, 62);
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 9.0;
    options.bSsbPassband = true;
    options.nSeed = 63;
    options.nIdleBetween = 20;
    std::vector<int16_t> samples =
        SynthesizeBits(TransmissionBits(blocks, payloads, options), options);
    samples.resize(samples.size() / RX_PASS_SAMPLES * RX_PASS_SAMPLES); // the passes it plays
    const std::string path = (m_dir / "weak.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, samples, 8000, &error)) << error;

    fnSetRXFrequency(1600);
    fnSetDetector(RX_DETECTOR_COHERENT);
    fnSetRepairLevel(2);
    ASSERT_EQ(fnStartWaveReceive(m_hWnd, path.c_str()), RXS_LOOKING_FOR_SIGNAL);
    std::vector<SReceived> played;
    ASSERT_TRUE(PlayToTheEnd(
        [&played](const MSG& msg)
        {
            if (msg.message == WM_RX_BLOCK)
            {
                FramedBlock block;
                const int nGood = fnGetDataBlock(block.data());
                played.push_back(
                    {RX_REPORT_BLOCK, nGood, {block.begin(), block.end()}, {fnGetRepairedBits()}});
                return;
            }
            RX_CODED_FRAME frame;
            const int nGood = fnGetCodedFrame(&frame);
            played.push_back({RX_REPORT_CODED_FRAME,
                              nGood,
                              {frame.bytes, frame.bytes + RX_CODED_FRAME_BYTES},
                              {frame.nCorrected[0], frame.nCorrected[1], frame.nDetector}});
        }));

    HDECODER hDecoder = fnCreateDecoder(1600);
    fnSetDecoderDetector(hDecoder, RX_DETECTOR_COHERENT);
    fnSetDecoderRepairLevel(hDecoder, 2);
    std::vector<SReceived> decoded;
    RX_REPORT report;
    report.nSize = sizeof(report);
    const auto collect = [&]
    {
        for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
        {
            if (report.nKind == RX_REPORT_BLOCK)
                decoded.push_back({report.nKind,
                                   report.bGood,
                                   {report.bytes, report.bytes + report.nBytes},
                                   {report.nRepairedBits}});
            else
                decoded.push_back({report.nKind,
                                   report.bGood,
                                   {report.bytes, report.bytes + report.nBytes},
                                   {report.nCorrected[0], report.nCorrected[1], report.nDetector}});
        }
    };
    std::vector<double> pass(RX_PASS_SAMPLES);
    for (size_t nStart = 0; nStart < samples.size(); nStart += RX_PASS_SAMPLES)
    {
        std::copy(samples.begin() + nStart, samples.begin() + nStart + RX_PASS_SAMPLES,
                  pass.begin());
        fnDecodePass(hDecoder, pass.data(), nullptr);
        collect();
    }
    while (fnFlushDecoder(hDecoder) > 0)
        collect();
    fnDestroyDecoder(hDecoder);

    EXPECT_EQ(decoded, played);
    EXPECT_GE(played.size(), 3u);
}

} // namespace
