// quadrel-rx: the headless receiver. Decodes a WAV recording as fast as the machine
// allows, or raw audio from standard input as it arrives, and prints every telemetry
// block with the same renderings and daily raw logs as the desktop receiver.
#include "BlockPrinter.h"
#include "MessageWindow.h"
#include "SampleInput.h"
#include "TelvaneDoc.h"
#include "quadrel.h"
#include "worker/StandaloneReceiver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

volatile std::sig_atomic_t g_bStopRequested = 0;

void OnStopSignal(int)
{
    g_bStopRequested = 1;
}

const char* const kStateNames[] = {"looking for signal", "searching for sync", "reading block"};

struct SOptions
{
    std::string input;
    int nFrequency = 0;
    bool bJson = false;
    bool bHex = false;
    bool bLog = false;
    bool bKeepBad = false;
};

void PrintUsage()
{
    std::fputs("Usage: quadrel-rx [OPTION]... INPUT\n"
               "Receives the 400 bit/s BPSK telemetry beacon and prints every 514-byte block.\n"
               "INPUT is a WAV recording (mono, 16-bit PCM, 8000 samples/s), decoded as fast as\n"
               "the machine allows, or - for raw signed 16-bit little-endian mono audio at 8000\n"
               "samples/s on standard input, for example from\n"
               "  arecord -q -t raw -f S16_LE -r 8000 -c 1 | quadrel-rx -\n"
               "\n"
               "For each block a summary line (UTC time, type letter, CRC verdict, receive\n"
               "frequency) is printed, then its text: the status text for 'A' and 'E' blocks,\n"
               "the mailbox text for 'K' to 'N'. State changes go to standard error.\n"
               "\n"
               "Options:\n"
               "  --json       one JSON object per block and line instead: time, offset_s, type,\n"
               "               crc_ok, frequency_hz and the 514 bytes as hex\n"
               "  --hex        print the hex dump of every block as well\n"
               "  --log        append blocks to the daily raw logs TYYMMDD.raw (and with\n"
               "               --keep-bad BadCRCYYMMDD.raw) in the current directory, named\n"
               "               from the UTC date\n"
               "  --keep-bad   render and log blocks whose CRC failed too; by default they are\n"
               "               only reported\n"
               "  --freq HZ    tune to HZ (200 to 3400) before the first pass; default 1600. The\n"
               "               receiver still pulls itself onto the beacon's carrier\n"
               "  --help       show this help and exit\n"
               "\n"
               "Exit status: 0 when the input was read to its end (or a stop signal came), 1 when\n"
               "it could not be read, 2 for bad arguments.\n",
               stdout);
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", message.c_str());
    return 2;
}

// 0 to go on, otherwise the exit code.
int ParseArguments(int argc, char** argv, SOptions* pOptions)
{
    for (int n = 1; n < argc; ++n)
    {
        const std::string arg = argv[n];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage();
            return -1;
        }
        if (arg == "--json")
            pOptions->bJson = true;
        else if (arg == "--hex")
            pOptions->bHex = true;
        else if (arg == "--log")
            pOptions->bLog = true;
        else if (arg == "--keep-bad")
            pOptions->bKeepBad = true;
        else if (arg == "--freq")
        {
            if (++n >= argc)
                return UsageError("--freq needs a frequency in Hz");
            char* pEnd = nullptr;
            errno = 0;
            const long nValue = std::strtol(argv[n], &pEnd, 10);
            if (*argv[n] == '\0' || *pEnd != '\0' || errno || nValue < 200 || nValue > 3400)
                return UsageError(std::string("--freq takes 200 to 3400 Hz, not '") + argv[n] +
                                  "'");
            pOptions->nFrequency = static_cast<int>(nValue);
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option '" + arg + "'");
        else if (!pOptions->input.empty())
            return UsageError("one input at a time");
        else
            pOptions->input = arg;
    }
    if (pOptions->input.empty())
        return UsageError("no input given");
    return 0;
}

class CHeadlessReceiver
{
public:
    explicit CHeadlessReceiver(const SOptions& options) : m_Options(options)
    {
        m_Doc.m_bLogToFile = options.bLog;
        m_hWnd = RegisterMessageWindow();
        m_Receiver.Start(m_hWnd, options.nFrequency);
    }
    ~CHeadlessReceiver() { UnregisterMessageWindow(m_hWnd); }

    // One pass, then every block it completed, before the next pass can overwrite it.
    void Pass(const double* pSamples, double dSeconds)
    {
        const int nState = m_Receiver.Pass(pSamples, nullptr);
        MSG msg;
        while (PeekMessageA(&msg, m_hWnd))
            if (msg.message == WM_RX_BLOCK)
                OnBlock(dSeconds);
        if (nState != m_nState)
        {
            std::fprintf(stderr, "%9.2f s  %s\n", dSeconds, kStateNames[nState]);
            m_nState = nState;
        }
    }

    int Blocks() const { return m_nBlocks; }
    int GoodBlocks() const { return m_nGood; }

private:
    void OnBlock(double dSeconds)
    {
        unsigned char block[RX_BLOCK_BYTES];
        const bool bCrcOk = m_Receiver.Demodulator().GetDataBlock(block) != 0;
        ++m_nBlocks;
        m_nGood += bCrcOk;
        const SReceivedBlock received{block, bCrcOk, m_Receiver.Demodulator().GetFrequency(),
                                      dSeconds, std::time(nullptr)};
        if (m_Options.bJson)
            PrintJsonLine(stdout, received);
        else
            PrintSummaryLine(stdout, received);

        if (bCrcOk || m_Options.bKeepBad)
        {
            if (m_Doc.ProcessBlock(block, bCrcOk) && m_Doc.m_bLogToFile)
            {
                m_Doc.m_bLogToFile = 0;
                std::fprintf(stderr, "quadrel-rx: cannot write the day's raw log in the current "
                                     "directory; logging is off from here on\n");
            }
            if (!m_Options.bJson)
                PrintRendering(block[0] & 0x7F);
        }
        std::fflush(stdout);
    }

    void PrintRendering(unsigned char nType)
    {
        const std::string* pText = nullptr;
        if (nType == 'A' || nType == 'E')
            pText = &m_Doc.m_StatusText;
        else if (nType >= 'K' && nType <= 'N')
        {
            const std::string* parts[] = {&m_Doc.m_KText, &m_Doc.m_LText, &m_Doc.m_MText,
                                          &m_Doc.m_NText};
            pText = parts[nType - 'K'];
        }
        if (pText)
            PrintPanelText(stdout, *pText);
        if (m_Options.bHex)
            PrintPanelText(stdout, m_Doc.m_RawText);
        std::fputc('\n', stdout);
    }

    const SOptions& m_Options;
    CStandaloneReceiver m_Receiver;
    CTelvaneDoc m_Doc;
    HWND m_hWnd = nullptr;
    int m_nState = -1;
    int m_nBlocks = 0;
    int m_nGood = 0;
};

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (const int nExit = ParseArguments(argc, argv, &options))
        return nExit < 0 ? 0 : nExit;

    CSampleInput input;
    std::string error;
    if (!input.Open(options.input, &error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }

    // A stop signal ends the input where it stands; every block completed so far has
    // been printed, and the summary still comes.
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    CHeadlessReceiver receiver(options);
    auto pSamples = std::make_unique<double[]>(kPassSamples);
    long nPasses = 0;
    int nRead = 0;
    while (!g_bStopRequested && (nRead = input.Read(pSamples.get(), kPassSamples, &error)) > 0)
        receiver.Pass(pSamples.get(), static_cast<double>(++nPasses) * kPassSamples / 8000.0);

    if (nRead < 0)
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }
    if (input.IsTruncated())
        std::fprintf(stderr,
                     "quadrel-rx: '%s' ends %u samples short of what its data chunk claims; "
                     "decoded what is there\n",
                     options.input.c_str(), input.MissingSamples());
    std::fprintf(stderr, "%d block(s), %d with a good CRC, in %.1f s of audio%s\n",
                 receiver.Blocks(), receiver.GoodBlocks(), nPasses * kPassSamples / 8000.0,
                 g_bStopRequested ? " (stopped)" : "");
    if (receiver.Blocks() == 0)
        std::fprintf(stderr, "No telemetry block found in '%s'.\n", options.input.c_str());
    return 0;
}
