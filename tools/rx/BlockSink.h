// What the headless receiver does with each completed block and each state change:
// print it (summary and its text, or JSON), render it with the telemetry library
// and, when asked, log it to the daily raw logs.
#pragma once

#include "CodedFramePrinter.h"
#include "DailyLogWatch.h"
#include "PrintedOutput.h"
#include "RxOptions.h"
#include "TelemetryTexts.h"
#include "TrackPrinter.h"

class CBlockSink
{
public:
    explicit CBlockSink(const SOptions& options);

    // nRepaired: the decisions the repair flipped (0 when it did not act); dEbN0Db: the
    // block's Eb/N0, kNoEbN0 when not measured.
    void OnBlock(const unsigned char* pBlock, bool bCrcOk, int nRepaired, int nFrequency,
                 double dEbN0Db, double dSeconds);
    // A coded frame, printed in turn with the blocks; decoded ones go to their own daily log.
    // dEbN0Db: over the frame's length, kNoEbN0 when not measured.
    void OnCodedFrame(const RX_CODED_FRAME& frame, int nFrequency, double dEbN0Db, double dSeconds);
    void OnState(int nState, double dSeconds);

    // Each second of the beacon lock, with or without --track: a level far too low or
    // clipped is said once on standard error.
    void OnLevel(double dSeconds, bool bLevelLow, bool bClipped);
    // With --track: one second of the beacon lock, printed. nTime is set here, as for blocks.
    void OnTrack(STrackLine track);

    // With --log: whether the day's logs can be written; false with the reason.
    bool CheckLogs(std::string* pError) const;

    // Standard output failed or went away and nothing else is wanted: stop the run.
    bool WantsStop() const { return m_Output.WantsStop(); }

    // Checks the last of the printing and says how many blocks were not logged; the exit
    // status the run's output and logs call for.
    int Finish();

    // The run's last words on standard error: blocks, good ones, seconds of audio, whether
    // a stop ended it, and where no block was found.
    void PrintTotals(double dSeconds, const std::string& source, bool bStopped) const;

    int Blocks() const { return m_nBlocks; }
    int GoodBlocks() const { return m_nGood; }
    int CodedFrames() const { return m_nCodedFrames; }

private:
    void PrintRendering(unsigned char nType);
    std::time_t ReceptionTime(double dSeconds) const;

    const SOptions& m_Options;
    CPrintedOutput m_Output;
    CTelemetryTexts m_Texts;
    CDailyLogWatch m_LogWatch;
    CDailyLogWatch m_CodedLogWatch;
    std::time_t m_tBlock; // time of reception of the block being handled
    int m_nState = -1;
    int m_nBlocks = 0;
    int m_nGood = 0;
    int m_nCodedFrames = 0;
    int m_nCodedGood = 0;
    bool m_bToldLevelLow = false;
    bool m_bToldClipped = false;
};
