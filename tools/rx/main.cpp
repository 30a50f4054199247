// quadrel-rx: the headless receiver. Decodes a WAV recording as fast as the machine
// allows, raw audio from standard input as it arrives, or the sound card live, and
// prints every telemetry block with the same renderings and daily raw logs as the
// desktop receiver.
#include "BeaconFormat.h"
#include "BlockSink.h"
#include "CaptureFailure.h"
#include "CorrelationDump.h"
#include "FrequencyKeeper.h"
#include "RigControl.h"
#include "RxOptions.h"
#include "SampleInput.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

volatile std::sig_atomic_t g_bStopRequested = 0;

constexpr double kSampleRate = BeaconFormat::kSampleRate;

void OnStopSignal(int)
{
    g_bStopRequested = 1;
}

void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A reader that goes away (quadrel-rx ... | head) must not kill the run: the failed write
// says so instead, and the logs and "CorData.prn" are still written.
void IgnoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void PrintTotals(const CBlockSink& sink, double dSeconds, const std::string& source)
{
    std::fprintf(stderr, "%d block(s), %d with a good CRC, in %.1f s of audio%s\n", sink.Blocks(),
                 sink.GoodBlocks(), dSeconds, g_bStopRequested ? " (stopped)" : "");
    if (sink.Blocks() == 0)
        std::fprintf(stderr, "No telemetry block found in %s.\n", source.c_str());
}

// What the run does with each second of the beacon lock: print it (--track) and keep the
// radio on frequency (--rig, --rigctld).
class CLockSeconds
{
public:
    CLockSeconds(const SOptions& options, CBlockSink& sink)
        : m_Options(options), m_Sink(sink),
          m_Keeper(SKeeperSettings{static_cast<double>(options.nLockToHz), options.dDeadbandHz})
    {
    }

    // False with the reason when the radio is not given rightly.
    bool SetUp(std::string* pError)
    {
        if (!m_Options.rig.empty())
            return m_Rig.SetRig(m_Options.rig, pError);
        if (!m_Options.rigctld.empty())
            return m_Rig.SetDaemon(m_Options.rigctld, pError);
        return true;
    }

    void OnSecond(const STrackLine& track, bool bLevelLow, bool bClipped, bool bReadingBlock)
    {
        if (m_Options.bTrack)
            m_Sink.OnTrack(track, bLevelLow, bClipped);
        if (!m_Rig.Configured())
            return;
        const double dStep = m_Keeper.OnSecond(track.dSeconds, track.bLocked, track.dHz,
                                               track.dSigmaHz, bReadingBlock);
        if (dStep != 0.0 && m_Rig.MoveAudio(dStep, track.dSeconds))
            std::fprintf(stderr,
                         "%10.2f s  beacon at %.1f Hz, %+.1f Hz from %d: %s retuned to %.0f Hz\n",
                         track.dSeconds, track.dHz, track.dHz - m_Options.nLockToHz,
                         m_Options.nLockToHz, m_Rig.Name().c_str(), m_Rig.DialHz());
    }

private:
    const SOptions& m_Options;
    CBlockSink& m_Sink;
    CFrequencyKeeper m_Keeper;
    CRigControl m_Rig;
};

// A recording or standard input, decoded pass by pass on this thread. Each pass's
// blocks are collected before the next pass can overwrite them.
int RunInput(const SOptions& options)
{
    CSampleInput input;
    std::string error;
    const bool bOpened = options.udp.empty()
                             ? input.Open(options.input, options.recording, &error)
                             : input.OpenUdp(options.udp, options.recording, &error);
    if (!bOpened)
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    CatchStopSignals();
    if (input.HadEmptyDataSize())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' has a data chunk size of 0, as a recorder that stopped "
                     "without finishing the file leaves; decoding to the end of the file\n",
                     options.input.c_str());

    CBlockSink sink(options);
    if (!sink.CheckLogs(&error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    CLockSeconds lock(options, sink);
    if (!lock.SetUp(&error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", error.c_str());
        return 2;
    }
    if (!options.udp.empty())
        std::fprintf(stderr, "Listening on %s at %d samples/s; Ctrl+C stops.\n",
                     input.Reader().Name().c_str(), input.Reader().SourceRate());
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd, options.nFrequency);
    receiver.Demodulator().SetRepairLevel(options.nRepair);
    auto pSamples = std::make_unique<double[]>(kPassSamples);
    long nPasses = 0;
    int nRead = 0;
    double dLastTrack = 0.0;
    while (!g_bStopRequested && !sink.WantsStop() &&
           (nRead = input.Read(pSamples.get(), kPassSamples, &error)) > 0)
    {
        const double dSeconds = static_cast<double>(++nPasses) * kPassSamples / kSampleRate;
        const int nState = receiver.Pass(pSamples.get(), nullptr);
        MSG msg{};
        while (PeekMessageA(&msg, hWnd))
        {
            if (msg.message != WM_RX_BLOCK)
                continue;
            unsigned char block[RX_BLOCK_BYTES];
            const bool bCrcOk = receiver.Demodulator().GetDataBlock(block) != 0;
            // The beacon's measured frequency once the tracker has it, else the tuning.
            const double dCarrier = receiver.Tracker().CarrierHz();
            const int nHz = dCarrier > 0.0 ? static_cast<int>(std::lround(dCarrier))
                                           : receiver.Demodulator().GetFrequency();
            sink.OnBlock(block, bCrcOk, receiver.Demodulator().GetRepairedBits(), nHz,
                         receiver.Tracker().EbN0Db(BeaconFormat::kBlockSeconds), dSeconds);
        }
        sink.OnState(nState, dSeconds);
        if (receiver.Tracker().Last().dSeconds > dLastTrack)
        {
            const SBeaconTrack& track = receiver.Tracker().Last();
            dLastTrack = track.dSeconds;
            lock.OnSecond(STrackLine{0, track.dSeconds, track.bLocked, track.dHz, track.dSigmaHz,
                                     track.dCn0DbHz, track.dEbN0Db, options.nLockToHz},
                          track.bSignalLevelLow, track.bClipped, nState == RXS_READING_BLOCK);
        }
    }
    UnregisterMessageWindow(hWnd);

    if (nRead < 0)
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    if (input.IsTruncated())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' ends %llu samples short of what its data chunk claims; "
                     "decoded what is there\n",
                     options.input.c_str(), input.MissingSamples());
    const std::string source = !options.udp.empty()   ? input.Reader().Name()
                               : options.input == "-" ? std::string("standard input")
                                                      : "'" + options.input + "'";
    PrintTotals(sink, nPasses * kPassSamples / kSampleRate, source);
    return sink.Finish();
}

// The sound card through the engine's exports, as the desktop receiver runs it.
int RunLive(const SOptions& options)
{
    CatchStopSignals();
    CBlockSink sink(options);
    std::string logError;
    if (!sink.CheckLogs(&logError))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", logError.c_str());
        return 1;
    }
    CLockSeconds lock(options, sink);
    if (!lock.SetUp(&logError))
    {
        std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", logError.c_str());
        return 2;
    }
    int nLiveState = RXS_LOOKING_FOR_SIGNAL;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    if (options.nFrequency)
        fnSetRXFrequency(options.nFrequency);
    fnSetFFTParams(BeaconFormat::kDisplayAverageCount, BeaconFormat::kDisplayFullScale,
                   BeaconFormat::kDisplayReferenceDb);
    fnSetRepairLevel(options.nRepair);
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    const std::time_t nStartTime = std::time(nullptr);
    const int nStart = fnStartSoundReceive(hWnd, options.nDevice);
    char error[64] = "";
    if (nStart > RXS_CPU_TOO_SLOW)
    {
        fnGetErrorString(error);
        std::fprintf(stderr, "quadrel-rx: the sound card cannot be used: %s\n",
                     DescribeCaptureFailure(options.nDevice, error).c_str());
        UnregisterMessageWindow(hWnd);
        return 1;
    }
    std::fprintf(stderr, "Listening on %s; Ctrl+C stops.\n",
                 options.nDevice < 0 ? "the default capture device"
                                     : ("card " + std::to_string(options.nDevice)).c_str());

    std::vector<int> spectrum(1024);
    double dLastTrack = 0.0;
    int nExit = 0;
    bool bRunning = true;
    // After a stop, what the last pass posted is still handled: no block it completed
    // is lost.
    auto handle = [&](const MSG& msg)
    {
        if (msg.message == WM_RX_UPDATE)
        {
            fnGetFFTData(spectrum.data(), 0,
                         BeaconFormat::kDisplayLastBin); // keeps the display spectrum fed
            RX_BEACON_TRACK track;
            if (fnGetBeaconTrack(&track) && track.dSeconds != dLastTrack)
            {
                dLastTrack = track.dSeconds;
                lock.OnSecond(STrackLine{0, track.dSeconds, track.bLocked != 0, track.dFrequencyHz,
                                         track.dUncertaintyHz, track.dCn0DbHz, track.dEbN0Db,
                                         options.nLockToHz},
                              (track.nFlags & RX_TRACK_LEVEL_LOW) != 0,
                              (track.nFlags & RX_TRACK_CLIPPED) != 0,
                              nLiveState == RXS_READING_BLOCK);
            }
        }
        else if (msg.message == WM_RX_BLOCK)
        {
            unsigned char block[RX_BLOCK_BYTES];
            const bool bCrcOk = fnGetDataBlock(block) != 0;
            // The beacon's measured frequency once locked, else the tuning.
            RX_BEACON_TRACK track;
            fnGetBeaconTrack(&track);
            const int nHz = track.bLocked ? static_cast<int>(std::lround(track.dFrequencyHz))
                                          : fnGetRXFrequency();
            sink.OnBlock(block, bCrcOk, fnGetRepairedBits(), nHz, track.dEbN0Db, seconds());
        }
        else if (msg.message == WM_RX_STATUS)
        {
            const int nStatus = static_cast<int>(msg.wParam);
            if (nStatus > RXS_CPU_TOO_SLOW)
            {
                fnGetErrorString(error);
                std::fprintf(stderr, "quadrel-rx: capture stopped: %s\n",
                             DescribeCaptureFailure(options.nDevice, error).c_str());
                nExit = 1;
                bRunning = false;
            }
            else
            {
                nLiveState = nStatus;
                sink.OnState(nStatus, seconds());
            }
        }
    };
    MSG msg{};
    while (bRunning && !g_bStopRequested && !sink.WantsStop())
        if (WaitMessageA(&msg, hWnd, 200))
            handle(msg);
    fnStopReceive();
    while (PeekMessageA(&msg, hWnd))
        handle(msg);
    UnregisterMessageWindow(hWnd);
    // Written by the stop, or when capture stopped under the running receiver.
    std::string problem;
    if (!CorrelationDumpWritten(nStartTime - 1, &problem))
        std::fprintf(stderr, "quadrel-rx: could not write CorData.prn: %s\n", problem.c_str());
    PrintTotals(sink, seconds(), "the sound card's audio");
    const int nOutputExit = sink.Finish();
    return nExit ? nExit : nOutputExit;
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreBrokenPipes();
    SOptions options;
    if (const int nExit = ParseArguments(argc, argv, &options))
        return nExit < 0 ? 0 : nExit;
    return options.bLive ? RunLive(options) : RunInput(options);
}
