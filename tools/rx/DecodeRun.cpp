#include "DecodeRun.h"

#include "BeaconFormat.h"
#include "BlockPrinter.h"
#include "BlockSink.h"
#include "InputNotes.h"
#include "InputRecording.h"
#include "LockSeconds.h"
#include "SampleInput.h"
#include "StandardError.h"
#include "StandardStreams.h"
#include "StopSignals.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/CodedFrameExport.h"
#include "worker/StandaloneReceiver.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr double kSampleRate = BeaconFormat::kSampleRate;
constexpr double kPassSeconds = kPassSamples / kSampleRate;

// The beacon's measured frequency, or kUnknownHz without a lock.
double BeaconHz(CStandaloneReceiver& receiver)
{
    const double dCarrier = receiver.Tracker().CarrierHz();
    return dCarrier > 0.0 ? dCarrier : kUnknownHz;
}

// Eb/N0 over a coded frame's length, 13 s.
double FrameEbN0Db(CStandaloneReceiver& receiver)
{
    return receiver.Tracker().EbN0Db(static_cast<double>(kCodedFrameSymbols) /
                                     BeaconFormat::kBitRate);
}

// The blocks and coded frames of the receiver's last pass, as its messages announce them,
// each stamped with the end of the pass it completed in.
void ReportPass(CStandaloneReceiver& receiver, HWND hWnd, CBlockSink& sink, CLockSeconds& lock,
                double dSeconds)
{
    const SPassResult& pass = receiver.LastPass();
    MSG msg{};
    int nCodedFrame = 0;
    int nBlock = 0;
    while (PeekMessageA(&msg, hWnd))
    {
        if (msg.message == WM_RX_CODED_FRAME && nCodedFrame < pass.nCodedFrames)
        {
            const SCodedFrame& found = pass.codedFrames[nCodedFrame++];
            RX_CODED_FRAME frame;
            ExportCodedFrame(found, &frame);
            sink.OnCodedFrame(frame, BeaconHz(receiver), FrameEbN0Db(receiver),
                              dSeconds - found.nPassesAgo * kPassSeconds);
            lock.OnCodedFrame();
        }
        if (msg.message != WM_RX_BLOCK || nBlock >= pass.nBlocks)
            continue;
        const SCompletedBlock& block = pass.blocks[nBlock++];
        sink.OnBlock(block.bytes, block.nCrcOk != 0, block.nRepairedBits, BeaconHz(receiver),
                     receiver.Tracker().EbN0Db(BeaconFormat::kBlockSeconds),
                     dSeconds - block.nPassesAgo * kPassSeconds);
        lock.OnBlockEnd();
    }
}

} // namespace

// Each pass's blocks are collected before the next pass can overwrite them.
int RunDecode(const SOptions& options)
{
    if (!options.bUdp && options.input == "-" && StandardInputClosed())
    {
        std::fprintf(stderr, "quadrel-rx: cannot read standard input: it is closed\n");
        return 1;
    }
    CSampleInput input;
    std::string error;
    const bool bOpened =
        options.bUdp ? input.OpenUdp(options.udp, options.recording, StopDescriptor(), &error)
                     : input.Open(options.input, options.recording, StopDescriptor(), &error);
    if (!bOpened)
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    if (input.HadEmptyDataSize())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' has a data chunk size of 0, as a recorder that stopped "
                     "without finishing the file leaves; decoding to the end of the file\n",
                     options.input.c_str());
    NoteUnusedOptions(options, &input.Reader());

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
    if (options.bUdp)
        Inform("Listening on %s at %d samples/s; Ctrl+C stops.\n", input.Reader().Name().c_str(),
               input.Reader().SourceRate());
    CInputRecording recording;
    if (!recording.Open(options, &error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd, options.nFrequency);
    receiver.Demodulator().SetRepairLevel(options.nRepair);
    receiver.Demodulator().SetDetector(options.nDetector);
    auto pSamples = std::make_unique<double[]>(kPassSamples);
    CReadNotes readNotes;
    long nPasses = 0;
    int nRead = 0;
    double dLastTrack = 0.0;
    while (!StopRequested() && !sink.WantsStop() &&
           (nRead = input.Read(pSamples.get(), kPassSamples, &error)) > 0)
    {
        readNotes.AfterRead(input.Reader());
        recording.Write(pSamples.get(), nRead);
        const double dSeconds = static_cast<double>(++nPasses) * kPassSamples / kSampleRate;
        const int nState = receiver.Pass(pSamples.get(), nullptr);
        ReportPass(receiver, hWnd, sink, lock, dSeconds);
        sink.OnState(nState, dSeconds);
        const SBeaconTrack& track = receiver.Tracker().Last();
        if (track.dSeconds > dLastTrack)
        {
            dLastTrack = track.dSeconds;
            lock.OnSecond(STrackLine{0, track.dSeconds, track.bLocked, track.dHz, track.dSigmaHz,
                                     track.dCn0DbHz, track.dEbN0Db, options.nLockToHz},
                          track.bSignalLevelLow, track.bClipped, nState == RXS_READING_BLOCK);
        }
    }
    // What the receiver found late, by looking back, and still holds.
    const double dEnd = static_cast<double>(nPasses) * kPassSamples / kSampleRate;
    while (receiver.ReportWaiting())
        ReportPass(receiver, hWnd, sink, lock, dEnd);
    UnregisterMessageWindow(hWnd);
    // A frame that ends with the input is still decoded.
    receiver.CodedReceiver().Flush();
    SCodedFrame last;
    while (receiver.CodedReceiver().PopFrame(&last))
    {
        RX_CODED_FRAME frame;
        ExportCodedFrame(last, &frame);
        sink.OnCodedFrame(frame, BeaconHz(receiver), FrameEbN0Db(receiver),
                          static_cast<double>(nPasses) * kPassSamples / kSampleRate);
    }

    // What was decoded before a read error is summed up all the same.
    const bool bReadFailed = nRead < 0;
    if (bReadFailed)
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
    if (input.IsTruncated())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' ends %llu samples short of what its data chunk claims; "
                     "decoded what is there\n",
                     options.input.c_str(), input.MissingSamples());
    const std::string source = options.bUdp           ? input.Reader().Name()
                               : options.input == "-" ? std::string("standard input")
                                                      : "'" + options.input + "'";
    readNotes.AtEnd(input.Reader());
    lock.Finish();
    const bool bRecorded = recording.Finish();
    input.Udp().SayTotals();
    sink.PrintTotals(nPasses * kPassSamples / kSampleRate, source, StopRequested());
    if (sink.Blocks() == 0 && nPasses > 0 && input.Reader().IsRaw())
        HintRawAssumption(options, input.Reader());
    const int nExit = sink.Finish();
    return bReadFailed || !bRecorded ? 1 : nExit;
}
