/*
 * Prints decoded blocks, coded frames and seconds of the beacon lock, words state changes, level
 * warnings and totals for the user, and with logging on hands records to the daily logs. Lock
 * seconds wait in a ring; a block or frame first releases those that ended no later than itself,
 * so that the lines come out in time order. The counters grow with each report, PrintTotals words
 * them, and Finish turns output and log failures into the exit status. CheckLogs belongs before
 * the first block.
 */
#include "BlockSink.h"

#include "BlockPrinter.h"
#include "CodedFrameLog.h"
#include "RawLog.h"
#include "StandardError.h"
#include "quadrel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Indexed directly by the engine's state number, so a name added here also needs the upper bound
// in OnState moved.
const char* const kStateNames[] = {"looking for signal", "searching for sync", "reading block",
                                   "capture restarted (the machine fell behind)"};

// How long after it ended a decode may still report a block or frame: the look-back's passes
// and the one it replays in.
constexpr double kLookBackSeconds =
    (RX_LOOKBACK_PASSES + 1) * RX_PASS_SAMPLES / static_cast<double>(kReceiverRate);
} // namespace

// The options are held by reference and the input's name by pointer into them, so the caller's
// SOptions has to outlive the sink.
CBlockSink::CBlockSink(const SOptions& options)
    : m_Options(options), m_pInput(options.inputs.size() > 1 ? &options.input : nullptr),
      m_Output(options.bLog)
{
    m_Texts.m_bLogToFile = options.bLog;
    m_Texts.m_LogFolder = options.logDir;
    // Gives the clock below a value before the first block, which CheckLogs relies on. The lambda
    // captures this object, so a copy of the sink would go on reading the original's time.
    m_tBlock = options.bStartTime ? options.tStart : std::time(nullptr);
    // The day's log follows the block's time of reception.
    m_Texts.m_Clock = [this] { return m_tBlock; };
    // The live engine stamps what it reports as it reports it: in time order already.
    m_dTrackHold = options.bLive ? 0.0 : kLookBackSeconds;
}

void CBlockSink::OnBlock(const unsigned char* pBlock, bool bCrcOk, int nRepaired,
                         double dFrequencyHz, double dEbN0Db, double dSeconds)
{
    ++m_nBlocks;
    m_nGood += bCrcOk;
    // Set before ProcessBlock, because the texts' clock reads m_tBlock and the log's day comes
    // from it.
    m_tBlock = TimeAt(dSeconds);
    PrintTrackUpTo(dSeconds);
    // With the repair off, -1 replaces the count, which keeps "not run" apart from 0, "ran and
    // flipped nothing".
    const SReceivedBlock received{pBlock,   bCrcOk,   dFrequencyHz,
                                  dSeconds, m_tBlock, m_Options.nRepair ? nRepaired : -1,
                                  dEbN0Db,  m_pInput, LoErrorHz(dFrequencyHz)};
    if (m_Output.Printing())
    {
        if (m_Options.bJson)
            PrintJsonLine(stdout, received);
        else
            PrintSummaryLine(stdout, received);
    }

    // A block with a bad CRC has been counted and its line printed by now; without bKeepBad it is
    // neither rendered nor logged.
    if (bCrcOk || m_Options.bKeepBad)
    {
        // Logging stays on whatever ProcessBlock answers: a full disk that is freed
        // takes the next block again.
        m_Texts.ProcessBlock(pBlock, bCrcOk);
        if (m_Texts.m_bLogToFile)
            m_LogWatch.OnLogged(bCrcOk, m_Texts.m_LastLogName, m_Texts.m_nLastLogError);
        if (!m_Options.bJson && m_Output.Printing())
            PrintRendering(pBlock[0]);
    }
    m_Output.Check();
}

// The start's fraction is added before rounding down: a fraction of 0.7 and 0.5 s of input make
// 1.2, so one second is added to tStart, where 0.5 alone would add none. Without a start time the
// answer is the present, whatever dSeconds is.
std::time_t CBlockSink::TimeAt(double dSeconds) const
{
    return m_Options.bStartTime
               ? m_Options.tStart +
                     static_cast<std::time_t>(std::floor(m_Options.dStartFraction + dSeconds))
               : std::time(nullptr);
}

void CBlockSink::OnCodedFrame(const RX_CODED_FRAME& frame, double dFrequencyHz, double dEbN0Db,
                              double dSeconds)
{
    ++m_nCodedFrames;
    m_nCodedGood += frame.bDecoded != 0;
    PrintTrackUpTo(dSeconds);
    const SReceivedCodedFrame received{
        frame.bytes,
        frame.bDecoded != 0,
        {frame.nCorrected[0], frame.nCorrected[1]},
        dFrequencyHz,
        dSeconds,
        TimeAt(dSeconds),
        // Only the coherent detector has two to tell apart, and only a frame that decoded
        // was decoded by one of them; the differential one prints as it did.
        m_Options.nDetector == RX_DETECTOR_COHERENT && frame.bDecoded ? frame.nDetector : -1,
        dEbN0Db,
        m_pInput,
        LoErrorHz(dFrequencyHz)};
    // A frame that failed has no check at all on its bytes: shown only when asked for.
    const bool bShown = received.bDecoded || m_Options.bKeepBad;
    if (bShown && m_Output.Printing())
    {
        if (m_Options.bJson)
            PrintCodedJsonLine(stdout, received);
        else
        {
            PrintCodedSummaryLine(stdout, received);
            PrintCodedText(stdout, received);
            if (m_Options.bHex)
                PrintCodedHex(stdout, received);
            std::fputc('\n', stdout);
        }
    }
    // Does not depend on bShown or on the output still printing, so logging goes on after standard
    // output is gone. Failed frames are not logged even with bKeepBad.
    if (received.bDecoded && m_Options.bLog)
    {
        std::string name;
        const int nError =
            CodedFrameLog::Append(frame.bytes, received.nTime, &name, m_Options.logDir);
        // Only decoded frames get here, hence the fixed true: this watch uses just its good-record
        // flag.
        m_CodedLogWatch.OnLogged(true, name, nError);
    }
    m_Output.Check();
}

// Tests the folder before the files, so that a missing folder is named itself and not blamed on a
// log inside it. The bad-block log is tested only when bad blocks are kept. *pError is left alone
// by these steps on success.
bool CBlockSink::CheckLogs(std::string* pError) const
{
    if (!m_Options.bLog)
        return true;
    const std::string& folder = m_Options.logDir;
    // Creating a file in a directory takes both write and search permission, hence W_OK with X_OK.
    if (!folder.empty())
    {
        struct stat info;
        std::string why;
        if (::stat(folder.c_str(), &info) != 0)
            why = std::strerror(errno);
        else if (!S_ISDIR(info.st_mode))
            why = "it is not a directory";
        else if (::access(folder.c_str(), W_OK | X_OK) != 0)
            why = std::strerror(errno);
        if (!why.empty())
        {
            *pError = "cannot write the daily logs in '" + folder + "': " + why;
            return false;
        }
    }
    // Asks the clock the logs use, so the names tested are those of the start time's day when one
    // is given, not today's.
    const std::time_t tNow = m_Texts.m_Clock();
    auto inFolder = [&](const std::string& name) { return RawLog::InFolder(folder, name); };
    if (!CDailyLogWatch::CheckWritable(inFolder(RawLog::FileName(true, tNow)), "raw log", pError) ||
        !CDailyLogWatch::CheckWritable(inFolder(CodedFrameLog::FileName(tNow)), "coded log",
                                       pError))
        return false;
    return !m_Options.bKeepBad || CDailyLogWatch::CheckWritable(
                                      inFolder(RawLog::FileName(false, tNow)), "raw log", pError);
}

// HUGE_VAL lies beyond any finite time, so the whole ring is emptied. After PrintTotals it is
// empty already and that step does nothing. One unlogged record is enough for status 1, even if
// its log recovered later.
int CBlockSink::Finish()
{
    PrintTrackUpTo(HUGE_VAL);
    m_Output.Check();
    if (m_LogWatch.Unlogged() > 0)
        std::fprintf(stderr, "quadrel-rx: %d block(s) could not be logged\n",
                     m_LogWatch.Unlogged());
    if (m_CodedLogWatch.Unlogged() > 0)
        std::fprintf(stderr, "quadrel-rx: %d coded frame(s) could not be logged\n",
                     m_CodedLogWatch.Unlogged());
    const bool bUnlogged = m_LogWatch.Unlogged() > 0 || m_CodedLogWatch.Unlogged() > 0;
    return m_Output.Failed() || bUnlogged ? 1 : 0;
}

void CBlockSink::PrintTotals(double dSeconds, const std::string& source, bool bStopped)
{
    PrintTrackUpTo(HUGE_VAL);
    m_Output.Check();
    const std::string from = m_pInput ? source + ": " : std::string();
    Inform("%s%d block(s), %d with a good CRC, in %.1f s of audio%s\n", from.c_str(), m_nBlocks,
           m_nGood, dSeconds, bStopped ? " (stopped)" : "");
    if (m_nCodedFrames > 0)
        Inform("%s%d coded frame(s), %d decoded\n", from.c_str(), m_nCodedFrames, m_nCodedGood);
    // Blocks with a bad CRC and frames that failed count as found, so this line means that nothing
    // at all was reported.
    if (m_nBlocks == 0 && m_nCodedFrames == 0)
        Inform("No telemetry block found in %s.\n", source.c_str());
}

// Each warning has its own flag, which is not reset: a level that recovers and drops again stays
// unmentioned, while clipping can still be reported after a low level.
void CBlockSink::OnLevel(double dSeconds, bool bLevelLow, bool bClipped)
{
    if (bLevelLow && !m_bToldLevelLow)
    {
        std::fprintf(stderr,
                     "quadrel-rx: the input's level is far too low to measure the beacon "
                     "(%.0f s in); raise the radio's audio\n",
                     dSeconds);
        m_bToldLevelLow = true;
    }
    if (bClipped && !m_bToldClipped)
    {
        std::fprintf(stderr,
                     "quadrel-rx: the input reaches full scale and is clipped (%.0f s "
                     "in); lower the radio's audio\n",
                     dSeconds);
        m_bToldClipped = true;
    }
}

void CBlockSink::OnTrack(STrackLine track)
{
    track.nTime = TimeAt(track.dSeconds);
    track.pInput = m_pInput;
    // A full ring gives up its oldest second early, even if it is still within the hold time, so
    // that the slot written next is free.
    if (m_nHeld == m_HeldTrack.size())
        PrintTrackUpTo(m_HeldTrack[m_nHeldFirst].dSeconds);
    // With the first entry in slot 60 and 5 held, the new one goes to (60 + 5) % 64 = slot 1, and
    // then the count becomes 6.
    m_HeldTrack[(m_nHeldFirst + m_nHeld++) % m_HeldTrack.size()] = track;
    // With a hold of 20 s, a second that ended at 50 releases those up to 30. With a hold of 0 the
    // new second itself is printed at once.
    PrintTrackUpTo(track.dSeconds - m_dTrackHold);
}

// Stops at the first held second later than dSeconds, so the seconds must be added in rising
// order. When output is no longer printing, entries are still dropped, and the ring keeps moving.
void CBlockSink::PrintTrackUpTo(double dSeconds)
{
    for (; m_nHeld > 0 && m_HeldTrack[m_nHeldFirst].dSeconds <= dSeconds;
         m_nHeldFirst = (m_nHeldFirst + 1) % m_HeldTrack.size(), --m_nHeld)
    {
        if (!m_Output.Printing())
            continue;
        const STrackLine& track = m_HeldTrack[m_nHeldFirst];
        if (m_Options.bJson)
            PrintTrackJson(stdout, track);
        else
            PrintTrackLine(stdout, track);
        m_Output.Check();
    }
}

// m_nState starts at -1, so the first valid state gets its line. A number out of range leaves
// m_nState as it was, and the same state following it stays silent.
void CBlockSink::OnState(int nState, double dSeconds)
{
    if (nState == m_nState || nState < 0 || nState > 3)
        return;
    Inform("%9.2f s  %s\n", dSeconds, kStateNames[nState]);
    m_nState = nState;
}

// Only the text this very block built is shown: the status text is built from
// 'A' and 'E' exactly, the mailbox parts from 'K' to 'N' whatever the top bit; any other
// type (0xC1 too) has no text of its own, and an older block's text must not pass for it.
void CBlockSink::PrintRendering(unsigned char nType)
{
    const std::string* pText = nullptr;
    // Clearing the top bit turns 0xCB into 'K' (0x4B), which picks parts[0] below; 'N' picks
    // parts[3].
    const unsigned char nLetter = nType & 0x7F;
    if (nType == 'A' || nType == 'E')
        pText = &m_Texts.m_StatusText;
    else if (nLetter >= 'K' && nLetter <= 'N')
    {
        const std::string* parts[] = {&m_Texts.m_KText, &m_Texts.m_LText, &m_Texts.m_MText,
                                      &m_Texts.m_NText};
        pText = parts[nLetter - 'K'];
    }
    if (pText)
        PrintPanelText(stdout, *pText);
    // Not tied to the type, so a block without a text of its own still shows its bytes.
    if (m_Options.bHex)
        PrintPanelText(stdout, m_Texts.m_RawText);
    std::fputc('\n', stdout);
}
