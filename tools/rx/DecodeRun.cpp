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

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr double kSampleRate = BeaconFormat::kSampleRate;

// The beacon's measured frequency, or kUnknownHz without a lock.
double BeaconHz(double dFrequencyHz)
{
    return dFrequencyHz > 0.0 ? dFrequencyHz : kUnknownHz;
}

// The blocks and coded frames the decoder's last pass (or flush) reported, in order, each
// stamped with the time it ended.
void ReportPass(HDECODER hDecoder, CBlockSink& sink, CLockSeconds& lock)
{
    RX_REPORT report;
    report.nSize = sizeof(report);
    for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
    {
        if (report.nKind == RX_REPORT_BLOCK)
        {
            sink.OnBlock(report.bytes, report.bGood != 0, report.nRepairedBits,
                         BeaconHz(report.dFrequencyHz), report.dEbN0Db, report.dSeconds);
            lock.OnBlockEnd();
            continue;
        }
        RX_CODED_FRAME frame;
        std::memcpy(frame.bytes, report.bytes, RX_CODED_FRAME_BYTES);
        frame.bDecoded = report.bGood;
        frame.nCorrected[0] = report.nCorrected[0];
        frame.nCorrected[1] = report.nCorrected[1];
        frame.nDetector = report.nDetector;
        sink.OnCodedFrame(frame, BeaconHz(report.dFrequencyHz), report.dEbN0Db, report.dSeconds);
        lock.OnCodedFrame();
    }
}

// A decoder with the run's settings: the detector, the repair, and the frequency given or
// else the whole band searched.
HDECODER CreateDecoder(const SOptions& options)
{
    HDECODER hDecoder = fnCreateDecoder(options.nFrequency);
    if (!hDecoder)
        return nullptr;
    if (options.nFrequency <= 0)
        fnSetDecoderFrequency(hDecoder, 0);
    fnSetDecoderRepairLevel(hDecoder, options.nRepair);
    fnSetDecoderDetector(hDecoder, options.nDetector);
    return hDecoder;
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
    HDECODER hDecoder = CreateDecoder(options);
    if (!hDecoder)
    {
        std::fprintf(stderr, "quadrel-rx: out of memory\n");
        return 1;
    }
    auto pSamples = std::make_unique<double[]>(RX_PASS_SAMPLES);
    CReadNotes readNotes;
    long nPasses = 0;
    int nRead = 0;
    double dLastTrack = 0.0;
    RX_DECODER_TRACK track;
    track.nSize = sizeof(track);
    while (!StopRequested() && !sink.WantsStop() &&
           (nRead = input.Read(pSamples.get(), RX_PASS_SAMPLES, &error)) > 0)
    {
        readNotes.AfterRead(input.Reader());
        recording.Write(pSamples.get(), nRead);
        const double dSeconds = static_cast<double>(++nPasses) * RX_PASS_SAMPLES / kSampleRate;
        const int nState = fnDecodePass(hDecoder, pSamples.get(), nullptr);
        ReportPass(hDecoder, sink, lock);
        sink.OnState(nState, dSeconds);
        fnGetDecoderTrack(hDecoder, &track);
        const RX_BEACON_TRACK& second = track.track;
        if (second.dSeconds > dLastTrack)
        {
            dLastTrack = second.dSeconds;
            lock.OnSecond(STrackLine{0, second.dSeconds, second.bLocked != 0, second.dFrequencyHz,
                                     second.dUncertaintyHz, second.dCn0DbHz, second.dEbN0Db,
                                     options.nLockToHz},
                          (second.nFlags & RX_TRACK_LEVEL_LOW) != 0,
                          (second.nFlags & RX_TRACK_CLIPPED) != 0, nState == RXS_READING_BLOCK);
        }
    }
    // What the receiver found late, by looking back, and the coded frame that ends with
    // the input.
    while (fnFlushDecoder(hDecoder) > 0)
        ReportPass(hDecoder, sink, lock);
    fnDestroyDecoder(hDecoder);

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
    sink.PrintTotals(nPasses * RX_PASS_SAMPLES / kSampleRate, source, StopRequested());
    if (sink.Blocks() == 0 && nPasses > 0 && input.Reader().IsRaw())
        HintRawAssumption(options, input.Reader());
    const int nExit = sink.Finish();
    return bReadFailed || !bRecorded ? 1 : nExit;
}
