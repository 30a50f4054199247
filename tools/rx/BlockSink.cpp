#include "BlockSink.h"

#include "BlockPrinter.h"
#include "CodedFrameLog.h"
#include "RawLog.h"

#include <cstdio>
#include <ctime>

namespace
{
const char* const kStateNames[] = {"looking for signal", "searching for sync", "reading block",
                                   "capture restarted (the machine fell behind)"};
}

CBlockSink::CBlockSink(const SOptions& options) : m_Options(options), m_Output(options.bLog)
{
    m_Texts.m_bLogToFile = options.bLog;
    m_tBlock = options.bStartTime ? options.tStart : std::time(nullptr);
    // The day's log follows the block's time of reception.
    m_Texts.m_Clock = [this] { return m_tBlock; };
}

void CBlockSink::OnBlock(const unsigned char* pBlock, bool bCrcOk, int nRepaired, int nFrequency,
                         double dEbN0Db, double dSeconds)
{
    ++m_nBlocks;
    m_nGood += bCrcOk;
    m_tBlock = ReceptionTime(dSeconds);
    const SReceivedBlock received{pBlock,   bCrcOk,   nFrequency,
                                  dSeconds, m_tBlock, m_Options.nRepair ? nRepaired : -1,
                                  dEbN0Db};
    if (m_Output.Printing())
    {
        if (m_Options.bJson)
            PrintJsonLine(stdout, received);
        else
            PrintSummaryLine(stdout, received);
    }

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

std::time_t CBlockSink::ReceptionTime(double dSeconds) const
{
    return m_Options.bStartTime ? m_Options.tStart + static_cast<std::time_t>(dSeconds)
                                : std::time(nullptr);
}

void CBlockSink::OnCodedFrame(const RX_CODED_FRAME& frame, int nFrequency, double dEbN0Db,
                              double dSeconds)
{
    ++m_nCodedFrames;
    m_nCodedGood += frame.bDecoded != 0;
    const SReceivedCodedFrame received{frame.bytes,
                                       frame.bDecoded != 0,
                                       {frame.nCorrected[0], frame.nCorrected[1]},
                                       nFrequency,
                                       dSeconds,
                                       ReceptionTime(dSeconds),
                                       // Only the coherent detector has two to tell
                                       // apart; the differential one prints as it did.
                                       m_Options.nDetector == RX_DETECTOR_COHERENT ? frame.nDetector
                                                                                   : -1,
                                       dEbN0Db};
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
    if (received.bDecoded && m_Options.bLog)
    {
        std::string name;
        const int nError = CodedFrameLog::Append(frame.bytes, received.nTime, &name);
        m_CodedLogWatch.OnLogged(true, name, nError);
    }
    m_Output.Check();
}

bool CBlockSink::CheckLogs(std::string* pError) const
{
    if (!m_Options.bLog)
        return true;
    const std::time_t tNow = m_Texts.m_Clock();
    if (!CDailyLogWatch::CheckWritable(RawLog::FileName(true, tNow), pError) ||
        !CDailyLogWatch::CheckWritable(CodedFrameLog::FileName(tNow), pError))
        return false;
    return !m_Options.bKeepBad ||
           CDailyLogWatch::CheckWritable(RawLog::FileName(false, tNow), pError);
}

int CBlockSink::Finish()
{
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

void CBlockSink::PrintTotals(double dSeconds, const std::string& source, bool bStopped) const
{
    std::fprintf(stderr, "%d block(s), %d with a good CRC, in %.1f s of audio%s\n", m_nBlocks,
                 m_nGood, dSeconds, bStopped ? " (stopped)" : "");
    if (m_nCodedFrames > 0)
        std::fprintf(stderr, "%d coded frame(s), %d decoded\n", m_nCodedFrames, m_nCodedGood);
    if (m_nBlocks == 0 && m_nCodedFrames == 0)
        std::fprintf(stderr, "No telemetry block found in %s.\n", source.c_str());
}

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
    track.nTime = ReceptionTime(track.dSeconds);
    if (!m_Output.Printing())
        return;
    if (m_Options.bJson)
        PrintTrackJson(stdout, track);
    else
        PrintTrackLine(stdout, track);
    m_Output.Check();
}

void CBlockSink::OnState(int nState, double dSeconds)
{
    if (nState == m_nState || nState < 0 || nState > 3)
        return;
    std::fprintf(stderr, "%9.2f s  %s\n", dSeconds, kStateNames[nState]);
    m_nState = nState;
}

// Only the text this very block built is shown: the status text is built from
// 'A' and 'E' exactly, the mailbox parts from 'K' to 'N' whatever the top bit; any other
// type (0xC1 too) has no text of its own, and an older block's text must not pass for it.
void CBlockSink::PrintRendering(unsigned char nType)
{
    const std::string* pText = nullptr;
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
    if (m_Options.bHex)
        PrintPanelText(stdout, m_Texts.m_RawText);
    std::fputc('\n', stdout);
}
