/*
 * Runs the receiver on the sound card: prepares the outputs, starts the engine, and handles the
 * messages it posts to a window until a stop, the sink's wish to end or a capture failure. For
 * each message the handler fetches the data from the engine and passes blocks, coded frames and
 * states to the sink, and seconds of tracking to the lock. Logs, options and the recording file
 * are checked before the engine starts. At the end the engine is stopped before the queue is
 * emptied, and the totals come after that.
 */
#include "LiveRun.h"

#include "BeaconFormat.h"
#include "BlockPrinter.h"
#include "BlockSink.h"
#include "CaptureFailure.h"
#include "CorrelationDump.h"
#include "InputNotes.h"
#include "InputRecording.h"
#include "LockSeconds.h"
#include "StandardError.h"
#include "StopSignals.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// The beacon's measured frequency, or kUnknownHz without a lock.
double BeaconHz(const RX_BEACON_TRACK& track)
{
    return track.bLocked ? track.dFrequencyHz : kUnknownHz;
}

// --record: the engine's worker writes what it hears into the file, which is made here
// first so that one that exists is replaced only with --force. False with the reason.
bool StartRecording(const SOptions& options, std::string* pError)
{
    if (options.recordPath.empty())
        return true;
    if (!CreateRecordingFile(options.recordPath, options.bForce, pError))
        return false;
    if (fnSetInputRecording(options.recordPath.c_str()) == 0)
        return true;
    *pError = "--record: cannot create '" + options.recordPath + "': " + std::strerror(errno);
    return false;
}

// The length of the recording the engine finished, from its header.
void SayRecorded(const std::string& path)
{
    unsigned char header[44] = {};
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    const bool bRead = pFile && std::fread(header, 1, sizeof header, pFile) == sizeof header;
    if (pFile)
        std::fclose(pFile);
    // In this 44-byte WAV header the data chunk's tag stands at byte 36 and its length at 40. A
    // file too short for that, or without the tag, is reported as unfinished.
    if (!bRead || std::memcmp(header + 36, "data", 4) != 0)
    {
        Warn("--record: '" + path + "' was not finished");
        return;
    }
    // The length is little-endian: bytes 40 42 0F 00 (hex) make 1000000, which is 500000 samples
    // of 2 bytes. The top byte is widened before its shift, which could otherwise reach the sign
    // bit of an int.
    const unsigned long long nBytes = header[40] | header[41] << 8 | header[42] << 16 |
                                      static_cast<unsigned long long>(header[43]) << 24;
    Inform("quadrel-rx: %s\n", RecordedText(path, nBytes / 2).c_str());
}

} // namespace

int RunLive(const SOptions& options)
{
    NoteUnusedOptions(options, nullptr);
    CBlockSink sink(options);
    std::string logError;
    // Checked before the sound card is opened, so that a log that cannot be used ends the run at
    // once.
    if (!sink.CheckLogs(&logError))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", logError.c_str());
        return 1;
    }
    CLockSeconds lock(options, sink);
    // A refusal here ends with status 2 and a pointer to --help; failures of files or of the sound
    // card end with 1.
    if (!lock.SetUp(&logError))
    {
        std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", logError.c_str());
        return 2;
    }
    if (!StartRecording(options, &logError))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", logError.c_str());
        return 1;
    }
    // The last state the engine posted. The lock is told from it whether a block is being read.
    int nLiveState = RXS_LOOKING_FOR_SIGNAL;
    // Made before the engine starts, because fnStartSoundReceive is given this window to post to.
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    // From here a stop wakes the wait below, whenever it comes.
    PostStopTo(hWnd);
    // 0 means no frequency was asked for, and the engine's own setting stays.
    if (options.nFrequency)
        fnSetRXFrequency(options.nFrequency);
    fnSetFFTParams(BeaconFormat::kDisplayAverageCount, BeaconFormat::kDisplayFullScale,
                   BeaconFormat::kDisplayReferenceDb);
    fnSetRepairLevel(options.nRepair);
    fnSetDetector(options.nDetector);
    // The steady clock keeps the elapsed time right when the system's time of day is changed
    // during the run.
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    const std::time_t nStartTime = std::time(nullptr);
    const int nStart = fnStartSoundReceive(hWnd, options.nDevice);
    char error[64] = "";
    // Codes up to RXS_CPU_TOO_SLOW are ordinary states and those above it are failures; the status
    // message below is split the same way.
    if (nStart > RXS_CPU_TOO_SLOW)
    {
        fnGetErrorString(error);
        std::fprintf(stderr, "quadrel-rx: the sound card cannot be used: %s\n",
                     DescribeCaptureFailure(options.nDevice, error).c_str());
        // Undone before the window goes, so that a late stop is not posted to a window that no
        // longer exists.
        PostStopTo(nullptr);
        UnregisterMessageWindow(hWnd);
        if (!options.recordPath.empty())
        {
            fnSetInputRecording(nullptr); // never begun: finished empty
            SayRecorded(options.recordPath);
        }
        return 1;
    }
    Inform("Listening on %s; Ctrl+C stops.\n",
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
            // Updates may repeat a second already seen. Only a changed dSeconds is passed on, so
            // the lock gets each second once.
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
            RX_BEACON_TRACK track;
            fnGetBeaconTrack(&track);
            sink.OnBlock(block, bCrcOk, fnGetRepairedBits(), BeaconHz(track), track.dEbN0Db,
                         seconds());
            lock.OnBlockEnd();
        }
        else if (msg.message == WM_RX_CODED_FRAME)
        {
            RX_CODED_FRAME frame;
            // A negative result means there is no frame to take, and the message is dropped.
            if (fnGetCodedFrame(&frame) >= 0)
            {
                RX_BEACON_TRACK track;
                fnGetBeaconTrack(&track);
                // The engine tells Eb/N0 over a block's length: near enough a frame's.
                sink.OnCodedFrame(frame, BeaconHz(track), track.dEbN0Db, seconds());
                lock.OnCodedFrame();
            }
        }
        else if (msg.message == WM_RX_STATUS)
        {
            const int nStatus = static_cast<int>(msg.wParam);
            // Ends the loop through bRunning instead of returning, so that the shutdown below
            // still runs and blocks already received are counted.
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
    // The wait has no timeout (-1), so a stop must arrive as a message to this window, which
    // PostStopTo sees to. The three conditions are looked at again after each message.
    while (bRunning && !StopRequested() && !sink.WantsStop())
        if (WaitMessageA(&msg, hWnd, -1))
            handle(msg);
    // The order matters: once the engine has stopped, the queue can be emptied without waiting,
    // and the window must last until that is done. A failure status found there still sets nExit.
    fnStopReceive();
    PostStopTo(nullptr);
    while (PeekMessageA(&msg, hWnd))
        handle(msg);
    UnregisterMessageWindow(hWnd);
    // Written by the stop, or when capture stopped under the running receiver.
    std::string problem;
    if (!CorrelationDumpWritten(nStartTime - 1, &problem))
        std::fprintf(stderr, "quadrel-rx: could not write CorData.prn: %s\n", problem.c_str());
    // The lock was built on the sink, so it is finished while the sink is still open, ahead of the
    // totals.
    lock.Finish();
    if (!options.recordPath.empty())
        SayRecorded(options.recordPath);
    sink.PrintTotals(seconds(), "the sound card's audio", StopRequested());
    const int nOutputExit = sink.Finish();
    // A capture failure decides the exit status over the sink's, but the sink has been finished
    // either way.
    return nExit ? nExit : nOutputExit;
}
