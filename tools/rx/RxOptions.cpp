/*
 * Turns the command line into an SOptions, or into an exit status with a message on standard
 * error. Help and version are answered before any parsing. Then a bare --repair is given its
 * level, CLI11 is told the options and the checks on single values, and after the parse the text
 * values become enums and flags. Rules between options come last, when it is known what was given,
 * so the order of options on the line does not matter to them. The first rule broken is the one
 * reported.
 */
#include "RxOptions.h"

#include "BeaconFormat.h"
#include "CommandLine.h"
#include "IsoTime.h"
#include "SigmfMeta.h"
#include "quadrel_version.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The limits in this text are typed out, not taken from the constants, so a change to one needs
// the other changed too. Examples are the 5 s wait at the end of a run (CRadioThread::kEndWaitMs,
// 5000), the 10 s between tries (CRigControl::kRetrySeconds) and the 48000 samples/s of --udp
// (kUdpRate).
void PrintUsage()
{
    // One literal joined from many, written with fputs so that nothing in it is read as a format.
    // The result is not looked at here: ParseArguments flushes and checks the stream afterwards,
    // for help and version alike.
    std::fputs("Usage: quadrel-rx [OPTION]... INPUT...\n"
               "Receives the 400 bit/s BPSK telemetry beacon and prints every 514-byte block.\n"
               "INPUT is a recording, decoded as fast as the machine allows: WAV (8- to 32-bit\n"
               "integer or float, WAVE_FORMAT_EXTENSIBLE), FLAC, Ogg or any other format\n"
               "libsndfile reads (MP3 from a file only), mono or stereo, at 8000 to 192000\n"
               "samples/s (converted to the receiver's 8000). A recording may come through a\n"
               "pipe: quadrel-rx <(sox ...).\n"
               "INPUT - is standard input: a recording when it starts with one's header, raw\n"
               "samples (see --rate and --format) otherwise, for example from\n"
               "  arecord -q -t raw -f S16_LE -r 8000 -c 1 | quadrel-rx -\n"
               "  rtl_fm -M usb -f 145.95M -s 48000 | quadrel-rx --rate 48000 -\n"
               "Several INPUTs are decoded one after the other, each summarised; in text a line\n"
               "'==> INPUT <==' comes before each one's blocks, with --json every line names\n"
               "its input. The exit status is the worst of theirs.\n"
               "\n"
               "For each block a summary line (UTC time, type letter, CRC verdict, the beacon's\n"
               "frequency, its Eb/N0 over the block) is printed, then its text: the status\n"
               "text for 'A' and 'E' blocks, the mailbox text for 'K' to 'N'. Coded frames\n"
               "print in turn with the blocks: a summary line (UTC time, 'coded', the bytes\n"
               "Reed-Solomon corrected in each codeword, the beacon's frequency and Eb/N0),\n"
               "then the 256 bytes as four 64-character lines, non-printable bytes as '.'.\n"
               "A damaged recording (FLAC, Ogg) is read past the damage where the file allows,\n"
               "the place said. State changes go to standard error.\n"
               "\n"
               "Options:\n"
               "  --json       one JSON object per line instead. Every kind has kind, time,\n"
               "               offset_s, frequency_hz (the measured carrier with its\n"
               "               fraction, null without a lock) and ebn0_db (null when not\n"
               "               measured), and input when there are several. Blocks (kind\n"
               "               uncoded): type, crc_ok, repaired with --repair, the 514 bytes\n"
               "               as hex; coded frames (kind coded): rs_ok, rs_corrected [a, b],\n"
               "               detector (of a decoded frame, with the coherent detector),\n"
               "               the 256 bytes; with --track, kind track\n"
               "  --hex        print the hex dump of every block and coded frame as well, both\n"
               "               16 bytes a line after their address\n"
               "  --log        append blocks to the daily raw logs TYYMMDD.raw (and with\n"
               "               --keep-bad BadCRCYYMMDD.raw) and decoded coded frames,\n"
               "               256 bytes each, to TYYMMDD.coded in the current\n"
               "               directory, named from the UTC date\n"
               "  --log-dir DIR\n"
               "               keep the daily logs in DIR instead (implies --log); a DIR that\n"
               "               is missing or cannot be written is refused before decoding\n"
               "  --keep-bad   render and log blocks whose CRC failed too, and print coded\n"
               "               frames that failed to decode, marked FAILED (never logged);\n"
               "               by default they are only reported\n"
               "  --freq HZ    tune to HZ (200 to 3400) before the first pass. The receiver then\n"
               "               looks for the beacon's carrier within 150 Hz of HZ, and follows\n"
               "               it from there, never to an alias one bit rate away; where no\n"
               "               carrier shows for 2 s it looks from 300 to 3300 Hz, as it does\n"
               "               without --freq\n"
               "  --channel left|right|mix\n"
               "               the channel of a stereo recording to decode; default mix, the\n"
               "               two averaged\n"
               "  --rate N     raw input's sample rate, 8000 to 192000 (with --iq 8000 to\n"
               "               2400000); default 8000 on standard input, 48000 with --udp.\n"
               "               A recording's header gives its own\n"
               "  --format s16|f32\n"
               "               raw input's samples: signed 16-bit or 32-bit float (full scale\n"
               "               1.0), little-endian, mono; default s16. With --iq: cu8|cs16|cf32\n"
               "  --iq         the input is complex baseband from an SDR: a 2-channel recording\n"
               "               (I left, Q right) or, with --format cu8|cs16|cf32 and --rate,\n"
               "               raw interleaved I/Q from INPUT, standard input or --udp, as in\n"
               "                 rtl_sdr -f F -s 240000 - | quadrel-rx --iq --format cu8 \\\n"
               "                   --rate 240000 -\n"
               "               A SigMF recording (x.sigmf-meta beside x.sigmf-data: cf32_le,\n"
               "               ci16_le or cu8) is I/Q without it. The beacon is searched for\n"
               "               across +-0.45 times the rate and followed there; frequencies\n"
               "               are given in the band: from the centre, or at RF with\n"
               "               --center-freq or SigMF's core:frequency\n"
               "  --center-freq HZ\n"
               "               with --iq: the band's centre, to give the beacon's received\n"
               "               frequency at RF\n"
               "  --beacon-freq HZ\n"
               "               with --iq and a centre: the beacon's own frequency, to give the\n"
               "               station's error (LO error in --track, lo_error_hz in JSON)\n"
               "               (an option the input makes pointless is said once on standard\n"
               "               error: --channel on mono, --rate or --format with a recording)\n"
               "  --udp [ADDR:]PORT\n"
               "               receive raw audio datagrams on PORT (SDR programs send signed\n"
               "               16-bit mono at 48000 samples/s, port 7355) instead of reading\n"
               "               INPUT. ADDR is an IPv4 address, an IPv6 address in brackets\n"
               "               ([::1]:7355) or a host name (every address it has); without it\n"
               "               every interface listens, IPv6 and IPv4. Runs until stopped; a\n"
               "               pause of 2 s in the stream is reported and waited out, and a\n"
               "               datagram that is not whole samples is ignored and counted.\n"
               "               The receive buffer is 16 MB (a smaller one the system allows\n"
               "               is said); datagrams the system drops all the same are said\n"
               "               with their time and counted\n"
               "  --live       capture from the sound card instead of reading INPUT\n"
               "  --device N   with --live: card N through ALSA's plug layer (plughw:N); -1,\n"
               "               the default, is ALSA's default device\n"
               "  --record FILE\n"
               "               write what the receiver hears, the samples its demodulator\n"
               "               gets (mono, 16-bit, 8000 samples/s), to the WAV file FILE, to\n"
               "               decode the pass again later; its length is said at the end.\n"
               "               A FILE that exists is refused\n"
               "  --force      with --record, replace a FILE that exists\n"
               "  --repair [1|2]\n"
               "               repair blocks whose CRC failed by flipping their least reliable\n"
               "               bit decisions: 1 each of the 8 weakest alone, 2 (the default)\n"
               "               pairs of them too. A repaired block counts as good; its summary\n"
               "               says CRC repaired (N bits), its JSON carries repaired: N.\n"
               "               Repair is tried only where the block's own signal to noise\n"
               "               makes a wrong block passing improbable (about 1 in a million\n"
               "               attempts), and then among as few of the weakest decisions as\n"
               "               that needs\n"
               "  --detector coherent|differential\n"
               "               how the blocks' bits are detected: coherent (the default)\n"
               "               tracks the carrier's phase and decides each bit against it,\n"
               "               about 1 dB more sensitive, with the differential detector\n"
               "               running beside it and a block taken from whichever holds its\n"
               "               CRC; differential compares each bit's phase with the\n"
               "               previous one's alone, as the receiver did before\n"
               "  --start-time TIME\n"
               "               when the recording began, in ISO 8601 (2026-12-17T02:03:12Z,\n"
               "               seconds may have a fraction: 02:03:12.25; without a zone UTC),\n"
               "               1970-01-01 to 9998-12-31: each block is stamped, and logged to\n"
               "               the day's log, at that time plus its place in the recording.\n"
               "               Recordings carry no time of reception: without it, blocks are\n"
               "               stamped with the time they are decoded.\n"
               "               Not with --live or --udp: blocks from a live stream are stamped\n"
               "               from the clock as they arrive, gaps and all; nor with several\n"
               "               INPUTs\n"
               "  --track      print the beacon lock once a second: UTC time, the beacon's\n"
               "               frequency and its uncertainty, C/N0, locked or not, and the\n"
               "               offset from --lock-to; with --json one object a second of kind\n"
               "               \"track\" among the blocks' and coded frames', in time order with\n"
               "               them (so a decode prints each second up to 16.6 s late, for a\n"
               "               block the receiver may still find by looking back)\n"
               "  --lock-to HZ the audio frequency the beacon should sit at, 200 to 3400; the\n"
               "               offset of --track is taken from it; default 1600\n"
               "  --rig MODEL[:PORT]\n"
               "               keep the radio on frequency through Hamlib (model numbers as\n"
               "               rigctl --list gives them; PORT a serial device): when the\n"
               "               beacon has stayed more than --deadband from --lock-to for 3 s of\n"
               "               confident estimates, the dial moves by the offset (in the\n"
               "               direction of the radio's sideband: LSB, PKTLSB and CWR down;\n"
               "               FM, AM and other modes as USB, with a warning), at most every\n"
               "               5 s, at most 100 Hz at a time, never while a block or a coded\n"
               "               frame is being read. A dial read back that is not a frequency,\n"
               "               or more than 25.1 kHz from the last known one, is refused and\n"
               "               said, and the radio left where it is. The radio is worked on a\n"
               "               thread of its own, each answer waited for up to 1 s, and tried\n"
               "               again every 10 s when it cannot be reached: a silent radio\n"
               "               never holds the decoding up (the end of a run waits up to\n"
               "               5 s for its last retune)\n"
               "  --rigctld HOST:PORT\n"
               "               the same through a rigctld daemon (rigctld -m MODEL -t PORT),\n"
               "               which must take the connection within 3 s.\n"
               "               With --iq, --beacon-freq and a centre, --rig and --rigctld\n"
               "               correct the radio by the station's error instead: the dial\n"
               "               moves up by the beacon's received frequency less its own,\n"
               "               whatever the mode, at most the input's rate at a time, so that\n"
               "               the beacon comes to its own frequency at RF; the receiver's\n"
               "               mixer follows the beacon through the retune. Refused with\n"
               "               --iq without --beacon-freq, without a centre, or with\n"
               "               --beacon-freq beyond the band searched\n"
               "  --deadband HZ\n"
               "               with --rig or --rigctld, 0.5 to 100 Hz; default 3\n"
               "  --quiet      say only errors and warnings on standard error: no state\n"
               "               changes, totals, retunes or listening line\n"
               "  --help       show this help and exit\n"
               "  --version    show the version and exit\n"
               "\n"
               "SIGINT (Ctrl+C), SIGTERM and SIGHUP stop a run at any moment from the\n"
               "program's first instruction on: the blocks complete so far are printed (with\n"
               "--live CorData.prn is written too) and the exit status is 0. Under nohup SIGHUP\n"
               "stays ignored.\n"
               "\n"
               "Said on standard error: an input level far too low, or clipped (once);\n"
               "samples that are not finite numbers (NaN, infinity), read as 0 and counted;\n"
               "damage in a recording and a recording that ends early; pauses and drops in\n"
               "UDP datagrams and what the radio says, with their time.\n"
               "\n"
               "Exit status: 0 when the input was read to its end (or a stop signal came, or\n"
               "standard output was closed by its reader), 1 when it could not be read (a\n"
               "closed standard input among them), standard output could not be written, a\n"
               "block could not be logged or --record could not be written, 2 for bad\n"
               "arguments.\n",
               stdout);
}

// The default with --udp only, for audio and I/Q datagrams alike; a --rate on the command line
// replaces it.
constexpr int kUdpRate = 48000; // what SDR programs send
// The ceiling --rate is checked against while parsing, whatever the mode. Without I/Q, IqConflict
// lowers it to kHighestRate afterwards.
constexpr int kIqHighestRate = 2400000;

// What --iq changes on the command line: the formats and rates raw input takes, the options
// only it uses and those it cannot. The reason a line is refused, or empty.
std::string IqConflict(const CLI::App& app, SOptions& options, const std::string& format)
{
    // Parsed whatever the mode, because both branches need to know whether the name is an I/Q
    // format. This call is also what stores the format in options.iqFormat; the check on --format
    // only tries the name on a local variable.
    const bool bIqFormat = ParseIqFormat(format, &options.iqFormat);
    if (!options.bIq)
    {
        // Can only come from a --format that was typed, as the default is s16.
        if (bIqFormat)
            return "--format " + format + " is complex baseband: give --iq";
        // The check on --rate let this through because it cannot know whether --iq is on the line.
        // So --rate 240000 alone passes the parse and is refused here, while with --iq it stands.
        if (options.recording.nRawRate > kHighestRate)
            return "--rate takes 8000 to 192000 samples/s, not '" +
                   std::to_string(options.recording.nRawRate) + "' (up to 2400000 with --iq)";
        // Asked by count and not by value, since 0 is a frequency these options accept and so
        // cannot stand for "not given".
        for (const char* pName : {"--center-freq", "--beacon-freq"})
            if (app.count(pName))
                return std::string(pName) + " is for I/Q input: give --iq";
        // Empty means no conflict; the caller goes on only then.
        return "";
    }
    // Only a format that was typed is refused. Without --format the text is still the default s16,
    // which is no I/Q format either, and a recording with --iq must not fail for it.
    if (options.bFormatGiven && !bIqFormat)
        return "--format takes cu8, cs16 or cf32 with --iq, not '" + format + "'";
    // No I/Q format is assumed for datagrams: the default s16 is mono audio. The rate needs no
    // such rule, as --udp has a default for it.
    if (options.bUdp && !options.bFormatGiven)
        return "--iq with --udp needs the datagrams' --format: cu8, cs16 or cf32";
    if (options.bLive)
        return "--iq is for recordings, standard input and UDP, not the sound card";
    // Only the beacon's frequency is asked for here. The centre may also come from a SigMF
    // recording's core:frequency, which is not read yet, so CLockSeconds::SetUp refuses a missing
    // centre later, once it has the input.
    if ((options.bRigGiven || options.bRigctldGiven) && !app.count("--beacon-freq"))
        return "--rig and --rigctld with --iq correct the radio towards the beacon's own "
               "frequency: give --beacon-freq (without it the receiver's own mixer follows the "
               "beacon)";
    // Also refuses --channel mix, although mix is the default: what counts is that the option was
    // typed.
    if (options.bChannelGiven)
        return "--channel picks audio from a stereo recording; with --iq the 2 channels are I "
               "and Q";
    return "";
}

// Stamps keep four-digit years even a year of audio after the start.
constexpr std::time_t kEarliestStart = 0;            // 1970-01-01T00:00:00Z
// The limit lies 31536000 s, or 365 days, before the last second of 9999 (253402300799), which is
// the room a recording has before its stamps would need a fifth digit.
constexpr std::time_t kLatestStart = 253370764799LL; // 9998-12-31T23:59:59Z

// Returns the exit status for bad arguments along with saying why, so that a caller can end with
// "return UsageError(...)". The message carries no newline or program name of its own; both are
// added here.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "quadrel-rx: %s\nTry 'quadrel-rx --help'.\n", message.c_str());
    return 2;
}

// A whole number from nMin to nMax, or the reason given by pRefusal followed by the value.
FValueCheck IntegerIn(long long nMin, long long nMax, const std::string& refusal)
{
    // The bounds and the text are captured by value, because the check runs during the parse, long
    // after this function has returned. An empty string means the value is accepted, anything else
    // is the reason it is not.
    return [=](const std::string& value)
    {
        long long nValue = 0;
        // The bounds are looked at only after the text has parsed, and both belong to the range.
        // With -1 to 255, "255" passes and "256" gives the refusal followed by ", not '256'".
        if (ParseWholeNumber(value, &nValue) && nValue >= nMin && nValue <= nMax)
            return std::string();
        // Joins straight onto the refusal, which therefore must not end in a full stop.
        return refusal + ", not '" + value + "'";
    };
}

// Any value but an empty one, which would name nothing.
FValueCheck NotEmpty(const std::string& refusal)
{
    // Captured by value for the same reason as in IntegerIn. The value itself is not judged
    // further: whether a folder or file can be used is not found out here.
    return [=](const std::string& value)
    { return value.empty() ? refusal + ", not an empty one" : std::string(); };
}

} // namespace

// Returns 0 when the run can start, -1 when help or the version was printed and nothing is left to
// do, 1 when that could not be printed, and 2 for bad arguments. Expects a fresh SOptions: fields
// whose options are absent mostly keep the caller's values, and inputs are appended to the list.
// After any result but 0 the options may be only partly filled.
int ParseArguments(int argc, char** argv, SOptions* pOptions)
{
    // Skips the program's name. With argc 0 there is none to skip, and the range stays empty
    // instead of starting past its end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Looked for ahead of the parse, so that a mistake elsewhere on the line does not keep the
    // help from being shown. When both are asked for, help wins over the version.
    const bool bHelp = HasFlagBeforeEnd(args, {"--help", "-h"});
    if (bHelp || HasFlagBeforeEnd(args, {"--version"}))
    {
        if (bHelp)
            PrintUsage();
        else
            std::printf("quadrel-rx %s\n", QUADREL_VERSION_STRING);
        // Standard output is buffered, so a full disk or a closed pipe may show only at the flush.
        // ferror also catches a write that failed earlier, while the text was being put out.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
        {
            std::fprintf(stderr, "quadrel-rx: cannot write the %s to standard output: %s\n",
                         bHelp ? "help" : "version", std::strerror(errno));
            return 1;
        }
        // Kept apart from 0, which would let the run start with options that were never parsed.
        return -1;
    }

    // --repair alone means level 2. It takes a level as --repair=N or as a whole number
    // after it (--repair 1); anything else after it is the input, not its level.
    std::vector<std::string> parsed;
    // Builds the line CLI11 will see, in which --repair always carries its level after an equals
    // sign. "--repair 1 a.wav" becomes "--repair=1 a.wav", and "--repair a.wav" becomes
    // "--repair=2 a.wav". Without this CLI11 would take a.wav as the level.
    for (size_t n = 0; n < args.size(); ++n)
    {
        // Only tells whether the next argument is a whole number; the text itself is passed on,
        // and its range is checked with the option.
        long long nLevel = 0;
        // Everything from "--" on is copied untouched, the "--" included, so that a file called
        // --repair can still be named as an input after it.
        if (args[n] == "--")
        {
            parsed.insert(parsed.end(), args.begin() + static_cast<long>(n), args.end());
            break;
        }
        // Matches the bare word only, so --repair=1 goes through as typed. A whole number after
        // the bare word is taken as the level even when it is out of range: "--repair 3" becomes
        // "--repair=3" and is refused by the check. An input whose name is just a number therefore
        // has to stand elsewhere or after "--". The ++n steps over the level, which would
        // otherwise be copied again as an input.
        if (args[n] != "--repair")
            parsed.push_back(args[n]);
        else if (n + 1 < args.size() && ParseWholeNumber(args[n + 1], &nLevel))
            parsed.push_back("--repair=" + args[++n]);
        else
            parsed.push_back("--repair=2");
    }

    CLI::App app("quadrel-rx");
    // Options that end up as enums are parsed into text first and translated after the parse.
    // CLI11 keeps references to these variables, as it does to the fields of pOptions, so they
    // have to live until ParseCommandLine has run.
    std::string channel = "mix", format = "s16", detector = "coherent";
    // Called without a name this takes away CLI11's own help flag; --help was answered above and
    // would otherwise print a second, generated text.
    app.set_help_flag();
    // Flags in CLI11 accept a value unless told not to. With the override disabled --json=false is
    // refused, where it would otherwise quietly switch the flag off.
    app.add_flag("--json", pOptions->bJson)->disable_flag_override();
    app.add_flag("--hex", pOptions->bHex)->disable_flag_override();
    app.add_flag("--log", pOptions->bLog)->disable_flag_override();
    app.add_flag("--keep-bad", pOptions->bKeepBad)->disable_flag_override();
    app.add_flag("--live", pOptions->bLive)->disable_flag_override();
    // Both ends count, and -1 is a valid value here, the default device. As for the other options
    // with TakeLast, the last one wins when it is given more than once, where CLI11 would
    // otherwise report an error.
    app.add_option("--device", pOptions->nDevice)
        ->check(ValueCheck("--device", IntegerIn(-1, 255,
                                                 "--device takes a card number 0 to 255, or -1 for "
                                                 "the default device")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The range comes from BeaconFormat, but the message spells out 200 to 3400; the two have to
    // be changed together. The same holds for --lock-to below.
    app.add_option("--freq", pOptions->nFrequency)
        ->check(ValueCheck("--freq", IntegerIn(BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz,
                                               "--freq takes 200 to 3400 Hz")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--channel", channel)
        ->check(ValueCheck("--channel",
                           [](const std::string& value)
                           {
                               // The three words accepted here are the ones the translation after
                               // the parse tells apart. A word added only here would be decoded as
                               // mix.
                               return value == "left" || value == "right" || value == "mix"
                                          ? std::string()
                                          : "--channel takes left, right or mix, not '" + value +
                                                "'";
                           }))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Checked against the I/Q ceiling, since --iq may stand later on the line or follow from a
    // SigMF input. The lower limit for audio is applied in IqConflict, once the mode is known.
    app.add_option("--rate", pOptions->recording.nRawRate)
        ->check(ValueCheck("--rate", IntegerIn(kLowestRate, kIqHighestRate,
                                               "--rate takes 8000 to 192000 samples/s (8000 to "
                                               "2400000 with --iq)")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--format", format)
        ->check(ValueCheck("--format",
                           [](const std::string& value)
                           {
                               // Filled by ParseIqFormat and then dropped: only the name is being
                               // judged. All five formats pass here, and whether the one given
                               // fits the mode is left to IqConflict.
                               EIqFormat iqFormat;
                               return value == "s16" || value == "f32" ||
                                              ParseIqFormat(value, &iqFormat)
                                          ? std::string()
                                          : "--format takes s16 or f32 (cu8, cs16 or cf32 with "
                                            "--iq), not '" +
                                                value + "'";
                           }))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--iq", pOptions->bIq)->disable_flag_override();
    // Two options with the same rule, registered in one loop. The check captures pName by value,
    // because it runs during the parse, when the loop variable is gone.
    for (auto [pName, pValue] : {std::pair{"--center-freq", &pOptions->dCentreHz},
                                 std::pair{"--beacon-freq", &pOptions->dBeaconHz}})
        app.add_option(pName, *pValue)
            ->check(ValueCheck(pName,
                               [pName](const std::string& value)
                               {
                                   // A local result for the check alone; CLI11 converts the value
                                   // into the field itself. Zero and 1e12 are both accepted, a
                                   // negative frequency is not.
                                   double d = 0.0;
                                   return ParseFiniteNumber(value, &d) && d >= 0.0 && d <= 1e12
                                              ? std::string()
                                              : std::string(pName) + " takes 0 to 1e12 Hz, not '" +
                                                    value + "'";
                               }))
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--detector", detector)
        ->check(ValueCheck("--detector",
                           [](const std::string& value)
                           {
                               // Must agree with the translation after the parse, which takes
                               // every word but differential as coherent.
                               return value == "coherent" || value == "differential"
                                          ? std::string()
                                          : "--detector takes coherent or differential, not '" +
                                                value + "'";
                           }))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The loop above has given every bare --repair a level, so a value is present here. Without
    // the option nRepair keeps what SOptions holds.
    app.add_option("--repair", pOptions->nRepair)
        ->check(ValueCheck("--repair", IntegerIn(1, 2, "--repair takes 1 or 2")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--track", pOptions->bTrack)->disable_flag_override();
    app.add_option("--lock-to", pOptions->nLockToHz)
        ->check(
            ValueCheck("--lock-to", IntegerIn(BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz,
                                              "--lock-to takes 200 to 3400 Hz")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // No check on the text of --rig or --rigctld at this point. Its form is judged by
    // CRigControl's SetRig and SetDaemon, called from CLockSeconds::SetUp, which report a bad one
    // there.
    app.add_option("--rig", pOptions->rig)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--rigctld", pOptions->rigctld)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--deadband", pOptions->dDeadbandHz)
        ->check(ValueCheck("--deadband",
                           [](const std::string& value)
                           {
                               char* pEnd = nullptr;
                               // pEnd has to reach the end of the text, so "3Hz" is refused
                               // although strtod reads a 3 from it. The range test also disposes
                               // of what strtod accepts as a number without being useful: infinity
                               // is above 100, and NaN fails both comparisons.
                               const double d = std::strtod(value.c_str(), &pEnd);
                               return !value.empty() && *pEnd == '\0' && d >= 0.5 && d <= 100.0
                                          ? std::string()
                                          : "--deadband takes 0.5 to 100 Hz, not '" + value + "'";
                           }))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Kept as text, and parsed into an endpoint only after --udp is known to stand without another
    // input.
    std::string udp;
    app.add_option("--udp", udp)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string startTime;
    app.add_option("--start-time", startTime)
        ->check(ValueCheck("--start-time",
                           [](const std::string& value)
                           {
                               // These are dropped after the check; the options get theirs from a
                               // second parse further down.
                               std::time_t tStart = 0;
                               double dFraction = 0.0;
                               if (!ParseIsoTime(value, &tStart, &dFraction))
                                   return "--start-time takes a date and time in ISO 8601 such "
                                          "as 2026-12-17T02:03:12Z, not '" +
                                          value + "'";
                               // Both limits are themselves allowed. Only whole seconds are
                               // compared, so 9998-12-31T23:59:59.5 still passes.
                               if (tStart < kEarliestStart || tStart > kLatestStart)
                                   return "--start-time takes a time from 1970-01-01 to "
                                          "9998-12-31, not '" +
                                          value + "'";
                               // Written out as a std::string because the lambda's return type is
                               // deduced: all its returns have to be of one type, and the refusals
                               // above are strings.
                               return std::string();
                           }))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--quiet", pOptions->bQuiet)->disable_flag_override();
    // Refuses only the empty name. That the option also turns logging on is settled after the
    // parse.
    app.add_option("--log-dir", pOptions->logDir)
        ->check(ValueCheck("--log-dir", NotEmpty("--log-dir takes a folder")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--record", pOptions->recordPath)
        ->check(ValueCheck("--record", NotEmpty("--record takes a file name")))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--force", pOptions->bForce)->disable_flag_override();
    // Takes the first positional argument; further ones come back in extras.
    std::string input;
    app.add_option("input", input);

    std::vector<std::string> extras;
    std::string error;
    // Everything above only describes the options; here the variables bound to them are filled.
    // From here on app.count tells whether an option was given, which the defaults alone would not
    // show.
    if (!ParseCommandLine(app, parsed, &extras, &error))
        return UsageError(error);
    // Goes by the count and not by the text, so that an input given as an empty string is still an
    // input and not taken for none.
    if (app.count("input"))
        pOptions->inputs.push_back(input);
    // Behind the first one, which keeps the inputs in the order they were typed, the order they
    // are decoded in.
    pOptions->inputs.insert(pOptions->inputs.end(), extras.begin(), extras.end());
    // Set only for a single input. With several, or none, input is left as it was and the list is
    // what counts.
    if (pOptions->inputs.size() == 1)
        pOptions->input = pOptions->inputs.front();
    // Has to come before the checks on inputs: "--device 2 a.wav" is then refused as --live with
    // an input, and does not decode the file with the card number ignored.
    if (app.count("--device"))
        pOptions->bLive = true;
    // The words were checked in the parse, so the last case can only be mix.
    pOptions->recording.channel = channel == "left"    ? EChannel::Left
                                  : channel == "right" ? EChannel::Right
                                                       : EChannel::Mix;
    // An I/Q format ends up as S16 here, which says nothing about the samples: their format is
    // kept in iqFormat, set by IqConflict.
    pOptions->recording.rawFormat = format == "f32" ? ERawFormat::F32 : ERawFormat::S16;
    pOptions->nDetector =
        detector == "differential" ? RX_DETECTOR_DIFFERENTIAL : RX_DETECTOR_COHERENT;
    // These record that an option was typed, even with its default value. IqConflict reads several
    // of them and CLockSeconds::SetUp the two for the radio, so they have to be set before the
    // rules below are tried.
    pOptions->bChannelGiven = app.count("--channel") > 0;
    pOptions->bRateGiven = app.count("--rate") > 0;
    pOptions->bFormatGiven = app.count("--format") > 0;
    pOptions->bUdp = app.count("--udp") > 0;
    pOptions->bRigGiven = app.count("--rig") > 0;
    pOptions->bRigctldGiven = app.count("--rigctld") > 0;
    // The check has judged the text but kept nothing, so it is parsed again, this time into the
    // options. Success is what marks the start time as given.
    pOptions->bStartTime = ParseIsoTime(startTime, &pOptions->tStart, &pOptions->dStartFraction);
    if (app.count("--log-dir"))
        pOptions->bLog = true;
    // bLive is also true here when only --device was given, so that line is refused in the same
    // words.
    if ((pOptions->bLive || pOptions->bUdp) && pOptions->bStartTime)
        return UsageError(std::string("--start-time is for recordings: blocks from ") +
                          (pOptions->bLive ? "the sound card" : "UDP") +
                          " are stamped from the clock as they arrive, gaps and all");
    // Needs bUdp, set above, and has to precede IqConflict, which compares the rate with the audio
    // ceiling. A recording's header gives its own rate, so this matters for raw samples.
    if (!pOptions->bRateGiven)
        pOptions->recording.nRawRate = pOptions->bUdp ? kUdpRate : kReceiverRate;
    const size_t nInputs = pOptions->inputs.size();
    // Tried before the endpoint is parsed, so that a line with both faults is told about the extra
    // input first.
    if (pOptions->bUdp && (pOptions->bLive || nInputs > 0))
        return UsageError("--udp takes no other input: it listens to the network");
    // error is reused: the parse left it unneeded, and ParseUdpEndpoint puts its own reason there.
    if (pOptions->bUdp && !ParseUdpEndpoint(udp, &pOptions->udp, &error))
        return UsageError(error);
    if (pOptions->bLive && nInputs > 0)
        return UsageError("--live takes no input: it listens to the sound card");
    if (pOptions->bRigGiven && pOptions->bRigctldGiven)
        return UsageError("--rig and --rigctld are one radio: give one of them");
    // An empty list is right for the sound card and for UDP, which have been dealt with above, and
    // an error otherwise.
    if (!pOptions->bLive && !pOptions->bUdp && nInputs == 0)
        return UsageError("no input given");
    // Other inputs may stand beside a single "-". A second one would find the stream already read
    // to its end.
    if (std::count(pOptions->inputs.begin(), pOptions->inputs.end(), "-") > 1)
        return UsageError("standard input can be read once: give '-' once");
    // Each recording would have a beginning of its own, and there is only one tStart to stamp them
    // all from.
    if (nInputs > 1 && pOptions->bStartTime)
        return UsageError("--start-time says when one recording began: give one input with it");
    // There is one recordPath for the whole line, so several runs would all be written to the same
    // file.
    if (nInputs > 1 && !pOptions->recordPath.empty())
        return UsageError("--record keeps what one run hears: give one input with it");
    // SigMF recordings are complex baseband whether or not --iq says so.
    if (nInputs > 0 && std::all_of(pOptions->inputs.begin(), pOptions->inputs.end(), IsSigmfPath))
        pOptions->bIq = true;
    // bIq is final only now. A list made up entirely of SigMF recordings has just set it; one that
    // mixes them with other files has not. The nInputs > 0 in that test matters, since all_of is
    // true for an empty list and would turn --live and --udp into I/Q. Moved further up, this call
    // would refuse --center-freq with a SigMF recording for want of --iq.
    if (const std::string reason = IqConflict(app, *pOptions, format); !reason.empty())
        return UsageError(reason);
    // Refused alone because it would have no effect; it does not extend to the daily logs.
    if (pOptions->bForce && pOptions->recordPath.empty())
        return UsageError("--force is for --record: it lets the recording replace a file");
    return 0;
}
