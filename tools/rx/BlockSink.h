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

#include "BlockPrinter.h"

#include <array>
#include <cmath>
#include <limits>

class CBlockSink
{
public:
    explicit CBlockSink(const SOptions& options);

    // nRepaired: the decisions the repair flipped (0 when it did not act); dEbN0Db: the
    // block's Eb/N0, kNoEbN0 when not measured.
    void OnBlock(const unsigned char* pBlock, bool bCrcOk, int nRepaired, double dFrequencyHz,
                 double dEbN0Db, double dSeconds);
    // A coded frame, printed in turn with the blocks; decoded ones go to their own daily log.
    // dEbN0Db: over the frame's length, kNoEbN0 when not measured.
    void OnCodedFrame(const RX_CODED_FRAME& frame, double dFrequencyHz, double dEbN0Db,
                      double dSeconds);
    void OnState(int nState, double dSeconds);

    // Each second of the beacon lock, with or without --track: a level far too low or
    // clipped is said once on standard error.
    void OnLevel(double dSeconds, bool bLevelLow, bool bClipped);
    // With --track: one second of the beacon lock, printed in time order with the blocks
    // and frames. A decode that looks back finds a block up to the look-back's length after
    // it ended, so there a second is held back that long. nTime is set here, as for blocks.
    void OnTrack(STrackLine track);

    // From I/Q with the centre known: the beacon's own frequency, from which blocks and
    // coded frames give the station's error.
    void SetBeaconHz(double dHz) { m_dBeaconHz = dHz; }
    // A frequency's error from the beacon's own, or NaN where there is none to give.
    double LoErrorHz(double dFrequencyHz) const
    {
        return std::isnan(m_dBeaconHz) || !(dFrequencyHz > kUnknownHz)
                   ? std::numeric_limits<double>::quiet_NaN()
                   : dFrequencyHz - m_dBeaconHz;
    }

    // With --log: whether the day's logs can be written; false with the reason.
    bool CheckLogs(std::string* pError) const;

    // Standard output failed or went away and nothing else is wanted: stop the run.
    bool WantsStop() const { return m_Output.WantsStop(); }

    // Checks the last of the printing and says how many blocks were not logged; the exit
    // status the run's output and logs call for.
    int Finish();

    // The run's last words on standard error: blocks, good ones, seconds of audio, whether
    // a stop ended it, and where no block was found. Prints what is still held first.
    void PrintTotals(double dSeconds, const std::string& source, bool bStopped);

    // When what was at dSeconds into the input was received, as blocks are stamped.
    std::time_t TimeAt(double dSeconds) const;

    int Blocks() const { return m_nBlocks; }
    int GoodBlocks() const { return m_nGood; }
    int CodedFrames() const { return m_nCodedFrames; }

private:
    double m_dBeaconHz = std::numeric_limits<double>::quiet_NaN();
    void PrintRendering(unsigned char nType);
    // Prints the held seconds of the lock that ended at dSeconds or before.
    void PrintTrackUpTo(double dSeconds);

    const SOptions& m_Options;
    const std::string* m_pInput; // named in JSON when the run has several
    CPrintedOutput m_Output;
    CTelemetryTexts m_Texts;
    CDailyLogWatch m_LogWatch{"raw log", "block"};
    CDailyLogWatch m_CodedLogWatch{"coded log", "coded frame"};
    std::time_t m_tBlock; // time of reception of the block being handled
    int m_nState = -1;
    int m_nBlocks = 0;
    int m_nGood = 0;
    int m_nCodedFrames = 0;
    int m_nCodedGood = 0;
    bool m_bToldLevelLow = false;
    bool m_bToldClipped = false;

    // Seconds of the lock waiting to be printed, oldest first: a ring.
    double m_dTrackHold = 0.0;
    std::array<STrackLine, 64> m_HeldTrack{};
    size_t m_nHeldFirst = 0;
    size_t m_nHeld = 0;
};
