#include "RxOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{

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
               "  --live       capture from the sound card instead of reading INPUT\n"
               "  --device N   with --live: card N through ALSA's plug layer (plughw:N); -1,\n"
               "               the default, is ALSA's default device\n"
               "  --repair[=1|2]\n"
               "               repair blocks whose CRC failed by flipping their least reliable\n"
               "               bit decisions: 1 each of the 8 weakest alone, 2 (the default)\n"
               "               pairs of them too. A repaired block counts as good; its summary\n"
               "               says CRC repaired (N bits), its JSON carries repaired: N. A\n"
               "               block beyond repair passes as good about 5 times in 10000\n"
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

} // namespace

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
        else if (arg == "--live")
            pOptions->bLive = true;
        else if (arg == "--repair" || arg.starts_with("--repair="))
        {
            const std::string level = arg == "--repair" ? "2" : arg.substr(9);
            if (level != "1" && level != "2")
                return UsageError("--repair takes 1 or 2, not '" + level + "'");
            pOptions->nRepair = level[0] - '0';
        }
        else if (arg == "--device")
        {
            if (++n >= argc)
                return UsageError("--device needs a card number");
            char* pEnd = nullptr;
            errno = 0;
            const long nValue = std::strtol(argv[n], &pEnd, 10);
            if (*argv[n] == '\0' || *pEnd != '\0' || errno || nValue < -1 || nValue > 255)
                return UsageError(std::string("--device takes a card number 0 to 255, or -1 for "
                                              "the default device, not '") +
                                  argv[n] + "'");
            pOptions->nDevice = static_cast<int>(nValue);
            pOptions->bLive = true;
        }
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
    if (pOptions->bLive && !pOptions->input.empty())
        return UsageError("--live takes no input: it listens to the sound card");
    if (!pOptions->bLive && pOptions->input.empty())
        return UsageError("no input given");
    return 0;
}
