// quadrel-rx: decodes a beacon recording as fast as the machine allows and prints
// every telemetry block it finds.
#include "MessageWindow.h"
#include "WavSampleReader.h"
#include "quadrel.h"
#include "worker/StandaloneReceiver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace
{

const char* const kStateNames[] = {"looking for signal", "searching for sync", "reading block"};

void PrintUsage(std::FILE* pOut)
{
    std::fputs("Usage: quadrel-rx [--freq HZ] FILE.wav\n"
               "Decodes the 400 bit/s BPSK telemetry beacon in a mono 16-bit 8000 samples/s\n"
               "WAV recording and prints each 514-byte block with its CRC verdict.\n"
               "\n"
               "  --freq HZ   tune to HZ (200..3400) before the first pass; default 1600.\n"
               "              The receiver still pulls itself onto the beacon's carrier.\n"
               "  --help      show this help and exit\n",
               pOut);
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", message.c_str());
    return 2;
}

void PrintBlock(const unsigned char* pBlock, int bCrcOk, int nFrequency, double dSeconds)
{
    char utc[32];
    const std::time_t now = std::time(nullptr);
    std::tm tmUtc;
    gmtime_r(&now, &tmUtc);
    std::strftime(utc, sizeof(utc), "%Y-%m-%d %H:%M:%SZ", &tmUtc);
    const unsigned char nType = pBlock[0];
    std::printf("%s  at %8.2f s  type '%c'  CRC %s  %d Hz\n", utc, dSeconds,
                nType >= 0x20 && nType < 0x7F ? nType : '?', bCrcOk ? "OK" : "bad", nFrequency);
    for (int nRow = 0; nRow < RX_BLOCK_BYTES; nRow += 16)
    {
        std::printf("  %03X ", nRow);
        for (int n = nRow; n < nRow + 16; ++n)
            n < RX_BLOCK_BYTES ? std::printf(" %02X", pBlock[n]) : std::printf("   ");
        std::printf("  ");
        for (int n = nRow; n < nRow + 16 && n < RX_BLOCK_BYTES; ++n)
            std::putchar(pBlock[n] >= 0x20 && pBlock[n] < 0x7F ? pBlock[n] : '.');
        std::putchar('\n');
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    int nFrequency = 0;
    for (int n = 1; n < argc; ++n)
    {
        const std::string arg = argv[n];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--freq")
        {
            if (++n >= argc)
                return UsageError("--freq needs a frequency in Hz");
            char* pEnd = nullptr;
            const long nValue = std::strtol(argv[n], &pEnd, 10);
            if (*argv[n] == '\0' || *pEnd != '\0' || nValue < 200 || nValue > 3400)
                return UsageError(std::string("--freq takes 200 to 3400 Hz, not '") + argv[n] +
                                  "'");
            nFrequency = static_cast<int>(nValue);
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option '" + arg + "'");
        else if (!path.empty())
            return UsageError("only one recording at a time");
        else
            path = arg;
    }
    if (path.empty())
        return UsageError("no recording given");

    CWavSampleReader reader;
    std::string error;
    if (!reader.Open(path, &error))
    {
        std::fprintf(stderr, "quadrel-rx: %s\n", error.c_str());
        return 1;
    }

    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow();
    receiver.Start(hWnd, nFrequency);
    CDemodulator& demodulator = receiver.Demodulator();

    auto pSamples = std::make_unique<double[]>(kPassSamples);
    unsigned char block[RX_BLOCK_BYTES];
    int nState = -1, nBlocks = 0, nGood = 0;
    long nPass = 0;
    int nRead;
    while ((nRead = reader.Read(pSamples.get(), kPassSamples)) > 0)
    {
        const int nNewState = receiver.Pass(pSamples.get(), hWnd);
        ++nPass;
        MSG msg;
        while (PeekMessageA(&msg, hWnd))
        {
            if (msg.message != WM_RX_BLOCK)
                continue;
            const int bCrcOk = demodulator.GetDataBlock(block);
            PrintBlock(block, bCrcOk, demodulator.GetFrequency(), nPass * kPassSamples / 8000.0);
            ++nBlocks;
            nGood += bCrcOk;
        }
        if (nNewState != nState)
        {
            std::fprintf(stderr, "%8.2f s  %s\n", nPass * kPassSamples / 8000.0,
                         kStateNames[nNewState]);
            nState = nNewState;
        }
    }
    UnregisterMessageWindow(hWnd);
    if (nRead < 0)
    {
        std::fprintf(stderr, "quadrel-rx: read error in '%s'\n", path.c_str());
        return 1;
    }
    std::fprintf(stderr, "%d block(s), %d with a good CRC, in %.1f s of audio\n", nBlocks, nGood,
                 reader.SampleCount() / 8000.0);
    if (nBlocks == 0)
        std::fprintf(stderr, "No telemetry block found in '%s'.\n", path.c_str());
    return 0;
}
