// How long the engine's own waits take, measured where nothing else competes for the
// machine (the tests check what ends each wait, not its length): a second start while a
// recording plays, which only redirects the reports; a stop whose worker does not come
// back, which gives up after its 2.5 s; and a capture read when the sound card stops
// delivering, which times out after 2 s. Each is taken several times and its shortest and
// longest are set against what the engine allows.
// Usage: bench_engine_waits [ROUNDS]   (default 5)
#include "AlsaFifoDevice.h"
#include "BeaconSignal.h"
#include "PostGate.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "sources/SoundIn.h"
#include "worker/ReceiveThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct SWait
{
    const char* pszName;
    double dLowMs, dHighMs; // what the engine allows
    double dShortestMs = 1e9, dLongestMs = 0.0;
    int nFailed = 0; // rounds that did not end as the wait should

    void Take(double dMs)
    {
        dShortestMs = std::min(dShortestMs, dMs);
        dLongestMs = std::max(dLongestMs, dMs);
    }
    bool Holds() const { return !nFailed && dShortestMs >= dLowMs && dLongestMs < dHighMs; }
};

// fnStartSoundReceive while a recording plays: a redirection, no new run.
double SecondStartMs(const std::string& wav)
{
    const HWND hFirst = RegisterMessageWindow(nullptr, nullptr);
    const HWND hSecond = RegisterMessageWindow(nullptr, nullptr);
    double dMs = -1.0;
    if (fnStartWaveReceive(hFirst, wav.c_str()) == RXS_LOOKING_FOR_SIGNAL)
    {
        const auto start = Clock::now();
        const int nStatus = fnStartSoundReceive(hSecond, -1);
        dMs = MsSince(start);
        if (nStatus != RXS_LOOKING_FOR_SIGNAL)
            dMs = -1.0;
    }
    fnStopReceive();
    UnregisterMessageWindow(hFirst);
    UnregisterMessageWindow(hSecond);
    return dMs;
}

// A stop while the worker is held in a post: it gives up after its wait.
double StuckStopMs(const std::string& wav)
{
    CPostGate gate;
    const HWND hWnd =
        RegisterMessageWindow([](void* pGate) { static_cast<CPostGate*>(pGate)->Notify(); }, &gate);
    double dMs = -1.0;
    {
        CReceiveThread engine;
        if (engine.CreateObjects() && engine.OpenWaveFile(wav.c_str()) == 0 &&
            engine.StartReceive(hWnd, CReceiveThread::kSourceWaveFile) == RXS_LOOKING_FOR_SIGNAL)
        {
            gate.Arm();
            if (gate.WaitUntilHeld(5000))
            {
                const auto start = Clock::now();
                engine.StopReceive();
                dMs = MsSince(start);
                if (!gate.IsHolding())
                    dMs = -1.0;
            }
        }
        gate.Release();
    } // the engine waits here for the worker it let go of
    UnregisterMessageWindow(hWnd);
    return dMs;
}

// A capture read after the last buffer the sound card delivered: it times out.
double CaptureTimeOutMs()
{
    CAlsaFifoDevice capture;
    CSoundIn sound;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    std::vector<double> samples(2048);
    if (!capture.IsReady() || sound.Open(&format, 2048, WAVE_MAPPER) != 0 ||
        !capture.WriteSamples(std::vector<int16_t>(2048, 5)) ||
        sound.Read(samples.data(), 2048) != 2048)
        return -1.0;
    const auto start = Clock::now();
    const int nRead = sound.Read(samples.data(), 2048);
    const double dMs = MsSince(start);
    return nRead == -1 && sound.LastError() == 113 ? dMs : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path dir =
        fs::temp_directory_path() / ("quadrel_waits_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir); // where the stops write CorData.prn
    SBeaconOptions options;
    options.nIdleBefore = 600; // 12 s: longer than any round
    const std::string wav = (dir / "idle.wav").string();
    std::string error;
    if (!WriteWavFile(wav, SynthesizeBeacon({}, options), 8000, &error))
    {
        std::fprintf(stderr, "bench_engine_waits: %s\n", error.c_str());
        return 1;
    }

    SWait waits[] = {
        {"second start while running", 0.0, 100.0},
        {"stop of a stuck worker", CReceiveThread::kStopWaitMs,
         CReceiveThread::kStopWaitMs + 200.0},
        // The time-out closes the source, whose reset waits up to 500 ms for a capture
        // thread held in the device (ALSA's file plugin reading a silent FIFO).
        {"capture time-out", CSoundIn::kReadTimeoutMs, CSoundIn::kReadTimeoutMs + 700.0},
    };
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        const double measured[] = {SecondStartMs(wav), StuckStopMs(wav), CaptureTimeOutMs()};
        for (size_t n = 0; n < std::size(waits); ++n)
        {
            if (measured[n] < 0.0)
                ++waits[n].nFailed;
            else
                waits[n].Take(measured[n]);
        }
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);

    bool bAll = true;
    for (const SWait& wait : waits)
    {
        std::printf("%-28s %8.1f to %8.1f ms (allowed %.0f to %.0f)%s\n", wait.pszName,
                    wait.dShortestMs, wait.dLongestMs, wait.dLowMs, wait.dHighMs,
                    wait.nFailed ? "  did not end as it should" : "");
        bAll = bAll && wait.Holds();
    }
    std::printf("%s\n", bAll ? "PASS" : "FAIL");
    return bAll ? 0 : 1;
}
