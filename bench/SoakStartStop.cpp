// Soak test of the engine through its exports: start/stop cycles alternating a WAV
// recording and live capture (ALSA's file plugin reading a FIFO fed at the pace of
// the air), each stopped at a random moment. Reports resident memory and thread
// count at the start and the end, and every start or stop that took longer than the
// engine's own waits allow, every run whose first status did not arrive, and every
// run that failed.
// Usage: bench_soak [CYCLES]   (default 1000)
#include "BeaconFormat.h"
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

long StatusField(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(pszField, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(pszField), nullptr, 10);
    return -1;
}

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Writes one pass of audio every 256 ms without ever blocking: what the FIFO cannot
// take while no capture reads it is dropped, as a sound card drops it.
void Feed(const std::string& fifo, const std::vector<int16_t>& signal, std::atomic<bool>& bStop)
{
    const int nFd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ::fcntl(nFd, F_SETPIPE_SZ, 4096);
    size_t nPos = 0;
    auto next = Clock::now();
    while (!bStop.load())
    {
        const size_t nBytes = 2 * BeaconFormat::kPassSamples; // a pass, 16-bit mono
        std::vector<char> pass(nBytes);
        for (size_t n = 0; n < nBytes / 2; ++n)
        {
            const int16_t s = signal[(nPos + n) % signal.size()];
            pass[2 * n] = static_cast<char>(s & 0xFF);
            pass[2 * n + 1] = static_cast<char>((s >> 8) & 0xFF);
        }
        nPos += nBytes / 2;
        if (::write(nFd, pass.data(), nBytes) < 0)
        {
            // full: dropped
        }
        next += std::chrono::milliseconds(BeaconFormat::kPassMs);
        std::this_thread::sleep_until(next);
    }
    ::close(nFd);
}

} // namespace

int main(int argc, char** argv)
{
    const int nCycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const fs::path dir = fs::temp_directory_path() / ("quadrel_soak_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 15.0;
    // As the beacon sends: blocks and coded frames in turn, so both searches run.
    const std::vector<int16_t> signal = SynthesizeBits(
        TransmissionBits(RandomBlocks(3, 5), RandomPayloads(2, 6), options), options);
    const std::string wav = (dir / "beacon.wav").string();
    std::string error;
    if (!WriteWavFile(wav, signal, BeaconFormat::kSampleRate, &error))
    {
        std::fprintf(stderr, "bench_soak: %s\n", error.c_str());
        return 1;
    }
    const std::string fifo = (dir / "capture.fifo").string();
    ::mkfifo(fifo.c_str(), 0600);
    std::ofstream((dir / "asound.conf").string())
        << "pcm.!default {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n"
        << " infile \"" << fifo << "\"\n format \"raw\"\n}\n";
    ::setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    std::atomic<bool> bStopFeeding{false};
    std::thread feeder(Feed, fifo, std::cref(signal), std::ref(bStopFeeding));

    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> stopAfterMs(0, 700);

    // Settle: the first cycles create what lives for the whole process.
    for (int n = 0; n < 2; ++n)
    {
        fnStartWaveReceive(hWnd, wav.c_str());
        fnStopReceive();
        fnStartSoundReceive(hWnd, -1); // loads ALSA's configuration once for all
        fnStopReceive();
    }
    MSG msg{};
    while (PeekMessageA(&msg, hWnd))
    {
    }
    const long nRssStart = StatusField("VmRSS:");
    const long nThreadsStart = StatusField("Threads:");
    std::printf("start: %ld kB resident, %ld threads\n", nRssStart, nThreadsStart);

    int nSlowStarts = 0, nSlowStops = 0, nMissingStatus = 0, nFailedStarts = 0;
    double dWorstStartMs = 0.0, dWorstStopMs = 0.0;
    for (int nCycle = 1; nCycle <= nCycles; ++nCycle)
    {
        const bool bFile = nCycle % 2 == 1;
        const auto start = Clock::now();
        const int nStatus =
            bFile ? fnStartWaveReceive(hWnd, wav.c_str()) : fnStartSoundReceive(hWnd, -1);
        const double dStartMs = Ms(Clock::now() - start);
        dWorstStartMs = std::max(dWorstStartMs, dStartMs);
        if (dStartMs > 5100 + 500)
            ++nSlowStarts;
        if (nStatus < 0 || nStatus > RXS_CPU_TOO_SLOW)
        {
            ++nFailedStarts;
            char text[48];
            fnGetErrorString(text);
            std::printf("cycle %d: start returned %d (%s)\n", nCycle, nStatus, text);
        }

        std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs(random)));
        const auto stop = Clock::now();
        fnStopReceive();
        const double dStopMs = Ms(Clock::now() - stop);
        dWorstStopMs = std::max(dWorstStopMs, dStopMs);
        if (dStopMs > 2500 + 500)
            ++nSlowStops;

        // Every run reports first that it looks for the signal.
        bool bFirstStatus = false, bSeenStatus = false;
        while (PeekMessageA(&msg, hWnd))
            if (msg.message == WM_RX_STATUS && !bSeenStatus)
            {
                bSeenStatus = true;
                bFirstStatus = msg.wParam == RXS_LOOKING_FOR_SIGNAL;
            }
        if (!bFirstStatus)
            ++nMissingStatus;

        if (nCycle % 100 == 0)
        {
            std::printf("cycle %4d: %ld kB resident, %ld threads\n", nCycle, StatusField("VmRSS:"),
                        StatusField("Threads:"));
            std::fflush(stdout);
        }
    }

    const long nRssEnd = StatusField("VmRSS:");
    const long nThreadsEnd = StatusField("Threads:");
    bStopFeeding.store(true);
    feeder.join();
    UnregisterMessageWindow(hWnd);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);

    std::printf("end:   %ld kB resident, %ld threads\n", nRssEnd, nThreadsEnd);
    std::printf("cycles %d: slow starts %d (worst %.0f ms), slow stops %d (worst %.0f ms), "
                "failed starts %d, runs without their first status %d\n",
                nCycles, nSlowStarts, dWorstStartMs, nSlowStops, dWorstStopMs, nFailedStarts,
                nMissingStatus);
    const bool bFlat = nRssEnd <= nRssStart + 1024 && nThreadsEnd <= nThreadsStart;
    std::printf("%s\n", bFlat && !nSlowStarts && !nSlowStops && !nFailedStarts && !nMissingStatus
                            ? "PASS: memory and threads flat, no hang, nothing lost"
                            : "FAIL");
    return 0;
}
