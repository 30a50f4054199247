/*
 * Runs one decode from opening the input to the exit status. Samples, read directly or through the
 * I/Q stage, go to the decoder a pass at a time; after each pass its reports go to the sink, then
 * its state, then a newly finished second of the beacon lock. At the end the decoder is flushed
 * until it has no more to give, and the totals follow. Failures before the first pass return 1,
 * except that a failed set-up of the lock returns 2.
 */
#include "DecodeRun.h"

#include "BeaconFormat.h"
#include "BlockPrinter.h"
#include "BlockSink.h"
#include "InputNotes.h"
#include "InputRecording.h"
#include "IqPasses.h"
#include "LockSeconds.h"
#include "SampleInput.h"
#include "SigmfMeta.h"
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
// A double, so that sample counts divided by it keep their fraction of a second.
constexpr double kSampleRate = BeaconFormat::kSampleRate;

// The beacon's measured frequency, or kUnknownHz without a lock.
double BeaconHz(double dFrequencyHz)
{
    return dFrequencyHz > 0.0 ? dFrequencyHz : kUnknownHz;
}

// The beacon's frequency as the run gives it: the audio's, or from I/Q the band's at
// dSeconds of audio; kUnknownHz without a lock.
double GivenHz(double dFrequencyHz, const CIqPasses* pIq, double dSeconds)
{
    // Only a known frequency goes through BandHz, so kUnknownHz reaches the printers unchanged as
    // the mark for no lock.
    const double dHz = BeaconHz(dFrequencyHz);
    return pIq && dHz > kUnknownHz ? pIq->BandHz(dSeconds, dHz) : dHz;
}

// The blocks and coded frames the decoder's last pass (or flush) reported, in order, each
// stamped with the time it ended; from I/Q their frequencies in the band as at dNow.
void ReportPass(HDECODER hDecoder, CBlockSink& sink, CLockSeconds& lock, const CIqPasses* pIq,
                double dNow)
{
    RX_REPORT report;
    report.nSize = sizeof(report);
    // The same report is refilled on each turn, so the bytes handed to OnBlock stay that block's
    // only until the call returns.
    for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
    {
        if (report.nKind == RX_REPORT_BLOCK)
        {
            sink.OnBlock(report.bytes, report.bGood != 0, report.nRepairedBits,
                         GivenHz(report.dFrequencyHz, pIq, dNow), report.dEbN0Db, report.dSeconds);
            lock.OnBlockEnd();
            continue;
        }
        // Whatever is not a block is taken for a coded frame; a further kind of report would need
        // its own branch above.
        RX_CODED_FRAME frame;
        std::memcpy(frame.bytes, report.bytes, RX_CODED_FRAME_BYTES);
        frame.bDecoded = report.bGood;
        frame.nCorrected[0] = report.nCorrected[0];
        frame.nCorrected[1] = report.nCorrected[1];
        frame.nDetector = report.nDetector;
        sink.OnCodedFrame(frame, GivenHz(report.dFrequencyHz, pIq, dNow), report.dEbN0Db,
                          report.dSeconds);
        lock.OnCodedFrame();
    }
}

// A decoder with the run's settings: the detector, the repair, and the frequency given or
// else the whole band searched. Behind the I/Q stage it rests where the stage puts the
// beacon.
HDECODER CreateDecoder(const SOptions& options, bool bIq)
{
    HDECODER hDecoder = fnCreateDecoder(bIq ? 0 : options.nFrequency);
    if (!hDecoder)
        return nullptr;
    // Creating with 0 does not by itself ask for the whole band; this call does. The I/Q case is
    // created with 0 too and must skip it, to stay where the stage puts the beacon.
    if (options.nFrequency <= 0 && !bIq)
        fnSetDecoderFrequency(hDecoder, 0);
    fnSetDecoderRepairLevel(hDecoder, options.nRepair);
    fnSetDecoderDetector(hDecoder, options.nDetector);
    return hDecoder;
}

} // namespace

// Each pass's blocks are collected before the next pass can overwrite them.
int RunDecode(const SOptions& options)
{
    // Asked before this function opens anything, because the system gives a newly opened file the
    // lowest free descriptor, and a closed standard input leaves 0 free.
    if (!options.bUdp && options.input == "-" && StandardInputClosed())
    {
        std::fprintf(stderr, "quadrel-rx: cannot read standard input: it is closed\n");
        return 1;
    }
    // A SigMF recording is complex baseband whether or not --iq says so.
    const bool bIq = options.bIq || (!options.bUdp && IsSigmfPath(options.input));
    // Only one of these two is opened, and bIq decides below which one is read.
    CSampleInput input;
    CIqPasses iq;
    std::string error;
    const bool bOpened =
        bIq            ? iq.Open(options, StopDescriptor(), &error)
        : options.bUdp ? input.OpenUdp(options.udp, options.recording, StopDescriptor(), &error)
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
    if (!bIq)
        NoteUnusedOptions(options, &input.Reader());

    CBlockSink sink(options);
    // Comes before the first pass, so that a log that cannot be written ends the run at the start,
    // not at the first block.
    if (!sink.CheckLogs(&error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    CLockSeconds lock(options, sink);
    if (!lock.SetUp(&error, bIq ? &iq : nullptr))
    {
        std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", error.c_str());
        return 2;
    }
    if (options.bUdp)
        Inform("Listening on %s at %d samples/s; Ctrl+C stops.\n",
               bIq ? iq.Input().Name().c_str() : input.Reader().Name().c_str(),
               bIq ? iq.Input().Rate() : input.Reader().SourceRate());
    // Otherwise the sink's beacon frequency stays NaN, and its LoErrorHz gives NaN for the blocks
    // and frames.
    if (bIq && iq.HasCentre() && options.dBeaconHz >= 0.0)
        sink.SetBeaconHz(options.dBeaconHz);
    const CIqPasses* pIq = bIq ? &iq : nullptr;
    CInputRecording recording;
    if (!recording.Open(options, &error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    HDECODER hDecoder = CreateDecoder(options, bIq);
    // A return added between here and fnDestroyDecoder would have to free the handle first; the
    // loop below leaves only through its condition.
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
    // With I/Q a stop is not tested here: the stage got the stop descriptor in Open, and the loop
    // runs on until its Read returns 0 or less. The read comes last in the condition, so a stop
    // seen before it leaves nRead at the previous count and is not mistaken for a read error.
    while ((bIq || !StopRequested()) && !sink.WantsStop() &&
           (nRead = bIq ? iq.Read(pSamples.get(), RX_PASS_SAMPLES, &error)
                        : input.Read(pSamples.get(), RX_PASS_SAMPLES, &error)) > 0)
    {
        if (!bIq)
            readNotes.AfterRead(input.Reader());
        // Records only the nRead samples, while the decoder is handed the buffer without a count
        // and the time below advances by whole passes.
        recording.Write(pSamples.get(), nRead);
        // The count is raised first, so this is the time at the end of the pass: the first one
        // gives RX_PASS_SAMPLES / kSampleRate, not 0.
        const double dSeconds = static_cast<double>(++nPasses) * RX_PASS_SAMPLES / kSampleRate;
        const int nState = fnDecodePass(hDecoder, pSamples.get(), nullptr);
        ReportPass(hDecoder, sink, lock, pIq, dSeconds);
        sink.OnState(nState, dSeconds);
        fnGetDecoderTrack(hDecoder, &track);
        const RX_BEACON_TRACK& second = track.track;
        // The track is asked for after each pass, but a second is passed on only when its end time
        // is later than the last one's, so none is reported twice. Starting from 0 also skips a
        // track that has no finished second yet.
        if (second.dSeconds > dLastTrack)
        {
            dLastTrack = second.dSeconds;
            STrackLine line{0,
                            second.dSeconds,
                            second.bLocked != 0,
                            second.dFrequencyHz,
                            second.dUncertaintyHz,
                            second.dCn0DbHz,
                            second.dEbN0Db,
                            options.nLockToHz};
            if (bIq)
            {
                line.bBand = true;
                if (line.bLocked)
                {
                    line.dHz = iq.BandHz(second.dSeconds, second.dFrequencyHz);
                    iq.LoErrorHz(line.dHz, &line.dLoErrorHz);
                }
                // Given the audio frequency, not the band's, and only after the conversion above,
                // so what the stage does with this second cannot change the figures already in the
                // line.
                iq.OnTrack(second.dSeconds, second.bLocked != 0, second.dFrequencyHz);
            }
            lock.OnSecond(line, (second.nFlags & RX_TRACK_LEVEL_LOW) != 0,
                          (second.nFlags & RX_TRACK_CLIPPED) != 0, nState == RXS_READING_BLOCK);
        }
    }
    // What the receiver found late, by looking back, and the coded frame that ends with
    // the input.
    const double dEnd = static_cast<double>(nPasses) * RX_PASS_SAMPLES / kSampleRate;
    // One flush may be followed by another with more reports, so each one's are collected before
    // the next. They keep their own times; dEnd serves only to convert their frequencies.
    while (fnFlushDecoder(hDecoder) > 0)
        ReportPass(hDecoder, sink, lock, pIq, dEnd);
    fnDestroyDecoder(hDecoder);

    // What was decoded before a read error is summed up all the same.
    const bool bReadFailed = nRead < 0;
    if (bReadFailed)
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
    if (!bIq && input.IsTruncated())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' ends %llu samples short of what its data chunk claims; "
                     "decoded what is there\n",
                     options.input.c_str(), input.MissingSamples());
    const std::string source = bIq                    ? iq.Input().Name()
                               : options.bUdp         ? input.Reader().Name()
                               : options.input == "-" ? std::string("standard input")
                                                      : "'" + options.input + "'";
    if (!bIq)
        readNotes.AtEnd(input.Reader());
    lock.Finish();
    // The result is kept for the end, so a failed recording still lets the totals be printed and
    // only turns the exit status to 1.
    const bool bRecorded = recording.Finish();
    (bIq ? iq.Input().Udp() : input.Udp()).SayTotals();
    sink.PrintTotals(nPasses * RX_PASS_SAMPLES / kSampleRate, source, StopRequested());
    // Blocks() includes those with a bad CRC, so the hint needs a raw input that was read and gave
    // no block, good or bad.
    if (!bIq && sink.Blocks() == 0 && nPasses > 0 && input.Reader().IsRaw())
        HintRawAssumption(options, input.Reader());
    // Called even when a read or recording error already settles the status, because it also says
    // how many records were not logged.
    const int nExit = sink.Finish();
    return bReadFailed || !bRecorded ? 1 : nExit;
}
