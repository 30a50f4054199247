/*
 * Turns the arguments of quadrel-beacon into a checked SBeaconCommandLine and prints the matching
 * help, both driven by the one table kOptions. ParseBeaconCommandLine resets the struct, answers
 * help and version at once, then lets CLI11 run: each value goes through CheckValue before its
 * table entry writes it into the struct. Rules that span several options (ConflictingOptions,
 * RangeForKind and the carrier's place in the band) can be judged only after that, when the mode
 * and --iq are known. BeaconUsageText walks the same table, so an option added there is both
 * accepted and described.
 */
#include "BeaconOptions.h"

#include "BeaconFormat.h"
#include "CodedPayloads.h"
#include "CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// The kind decides which test CheckValue applies, how AddOptions registers the option and which of
// the two setters is called.
enum class EValueKind
{
    Flag,    // no value
    Number,  // any finite decimal number
    Integer, // whole number
    Text,    // any non-empty string
    Choice,  // one of the words of pValueName, separated by '|'
};

// One row of the option table. Exactly one of pSetNumber and pSetText is set, and it must suit the
// kind: Text and Choice call pSetText, the other kinds pSetNumber. The setters are plain function
// pointers, so their lambdas cannot capture anything and get the struct as an argument.
struct SOptionEntry
{
    // Includes the leading dashes. It is the key for app.count and app.get_option further down, so
    // a renamed option must be renamed there too.
    const char* pName;
    EValueKind kind;
    // Both limits are inclusive and are read for Number and Integer only; the other kinds carry
    // 0.0 as filler.
    double dMin;
    double dMax;
    void (*pSetNumber)(SBeaconCommandLine&, double); // Flag (called with 1), Number, Integer
    void (*pSetText)(SBeaconCommandLine&, const std::string&);
    // Null for flags. For a Choice it is both the help text and the list of accepted words, and it
    // needs at least one '|', because CheckValue replaces the last one without testing that it was
    // found.
    const char* pValueName;
    const char* pHelp; // "%s" stands for the default, taken from the option structs
    std::string (*pDefault)();
};

std::string FormatNumber(double dValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", dValue);
    return text;
}

// A default-built copy of the struct that parsing starts from, so the defaults shown in the help
// follow the struct and need no second list.
const SBeaconOptions kDefaults{};

// Audio limits for --rate, applied by RangeForKind when --iq is absent.
constexpr double kAudioLowestRate = 6000.0;
constexpr double kAudioHighestRate = 96000.0;
// Limits for --rate with --iq. The upper one also bounds --freq there, on either side of zero.
constexpr double kIqLowestRate = 8000.0;
constexpr double kIqHighestRate = 2400000.0;
// --freq and --rate are checked once the output's kind is known (RangeForKind).
constexpr double kAnyValue = 1e15;
// The band an I/Q carrier may lie in, as a fraction of the rate either side of the centre.
constexpr double kIqBandFraction = 0.45;

// --ebn0 and --esn0: a channel bit and a channel symbol are one and the same.
void SetNoise(SBeaconCommandLine& line, double dDb)
{
    // The level alone cannot say whether noise was asked for, since 0 dB is a valid level; hence
    // the separate flag.
    line.signal.bNoise = true;
    line.signal.dEbN0Db = dDb;
}

// The order here is the order in the help. Setters do no checking of their own: they rely on
// CheckValue having run, and the casts to int and uint32_t rely on the limits in the same row. A
// limit raised beyond what the target type holds would break its cast. The ranges are also written
// out in the help strings and have to be changed together with the numbers.
const SOptionEntry kOptions[] = {
    {"--freq", EValueKind::Number, -kAnyValue, kAnyValue,
     [](SBeaconCommandLine& line, double d) { line.signal.dCarrierHz = d; }, nullptr, "HZ",
     "audio frequency of the carrier, 200 to 3400 Hz (default %s); with --iq the carrier's "
     "offset from the centre, either sign, within 0.45 times the rate",
     [] { return FormatNumber(kDefaults.dCarrierHz); }},
    {"--iq", EValueKind::Flag, 0.0, 0.0,
     [](SBeaconCommandLine& line, double) { line.signal.bIq = true; }, nullptr, nullptr,
     "write complex baseband (I/Q) as an SDR gives it instead of audio: a 2-channel WAV file "
     "(I left, Q right) for OUTPUT.wav, SigMF for OUTPUT.sigmf-meta or with --sigmf, raw "
     "interleaved samples otherwise (and for - with --format). With noise, I and Q each have "
     "an RMS of 0.2 of full scale whatever the rate",
     nullptr},
    {"--format", EValueKind::Choice, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text)
     {
         // The result of the call is not looked at, because CheckValue lets through only the words
         // listed in this row. A word added to the list must therefore be one that ParseIqFormat
         // knows.
         ParseIqFormat(text, &line.iqFormat);
         // Kept apart from the format itself, which looks the same whether the default was typed
         // or merely left in place.
         line.bFormatGiven = true;
     },
     "cu8|cs16|cf32",
     "with --iq: the samples' format, unsigned 8-bit (as rtl_sdr writes), signed 16-bit or "
     "32-bit float, I first (default %s)",
     [] { return std::string("cs16"); }},
    {"--sigmf", EValueKind::Flag, 0.0, 0.0,
     [](SBeaconCommandLine& line, double) { line.bSigmf = true; }, nullptr, nullptr,
     "with --iq: write OUTPUT.sigmf-meta and OUTPUT.sigmf-data", nullptr},
    {"--center-freq", EValueKind::Number, 0.0, 1e12,
     [](SBeaconCommandLine& line, double d) { line.dCentreHz = d; }, nullptr, "HZ",
     "with --iq and SigMF output: the centre frequency the metadata gives (core:frequency), "
     "0 to 1e12 Hz (default: none)",
     nullptr},
    {"--amplitude", EValueKind::Number, 1.0, 32767.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dAmplitude = d; }, nullptr, "A",
     "carrier amplitude on the 16-bit scale, 1 to 32767 (default %s)",
     [] { return FormatNumber(kDefaults.dAmplitude); }},
    {"--ebn0", EValueKind::Number, -20.0, 100.0, SetNoise, nullptr, "DB",
     "add white Gaussian noise at this energy per bit over noise density, -20 to 100 dB, "
     "taken before the SSB passband (default: no noise)",
     nullptr},
    {"--esn0", EValueKind::Number, -20.0, 100.0, SetNoise, nullptr, "DB",
     "the same noise given as energy per channel symbol over noise density, for coded "
     "frames: a symbol is a channel bit, so --esn0 and --ebn0 of one value give one noise "
     "level; a coded frame carries 2048 data bits in 5200 symbols, so its Eb/N0 per data "
     "bit is Es/N0 + 4.05 dB (default: no noise)",
     nullptr},
    {"--offset", EValueKind::Number, -1000.0, 1000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dCarrierOffsetHz = d; }, nullptr, "HZ",
     "carrier frequency error added to --freq, -1000 to 1000 Hz (default %s)",
     [] { return FormatNumber(kDefaults.dCarrierOffsetHz); }},
    {"--drift", EValueKind::Number, -100.0, 100.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dDriftHzPerSec = d; }, nullptr,
     "HZ_PER_S",
     "linear carrier drift from the start of the transmission, -100 to 100 Hz/s (default %s)",
     [] { return FormatNumber(kDefaults.dDriftHzPerSec); }},
    {"--clock-ppm", EValueKind::Number, -10000.0, 10000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dClockErrorPpm = d; }, nullptr, "PPM",
     "sound-card clock error, -10000 to 10000 ppm; positive: the card samples too fast, "
     "stretching bits and lowering the carrier (default %s)",
     [] { return FormatNumber(kDefaults.dClockErrorPpm); }},
    {"--phase-noise", EValueKind::Number, 0.0, 90.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dPhaseNoiseDeg = d; }, nullptr, "DEG",
     "oscillator phase noise: the carrier phase wanders as a random walk of DEG degrees RMS "
     "per channel symbol (2.5 ms), 0 to 90 (default %s)",
     [] { return FormatNumber(kDefaults.dPhaseNoiseDeg); }},
    {"--ssb", EValueKind::Flag, 0.0, 0.0,
     [](SBeaconCommandLine& line, double) { line.signal.bSsbPassband = true; }, nullptr, nullptr,
     "band-limit signal and noise to 300..2700 Hz like an SSB receiver", nullptr},
    {"--clip", EValueKind::Number, 0.0, 32767.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dClipLevel = d; }, nullptr, "LEVEL",
     "clip the audio at +/- LEVEL, 0 to 32767; 0: only the 16-bit limits (default %s)",
     [] { return FormatNumber(kDefaults.dClipLevel); }},
    {"--start-half", EValueKind::Integer, 0.0, 1.0,
     [](SBeaconCommandLine& line, double d) { line.signal.nStartHalf = static_cast<int>(d); },
     nullptr, "0|1",
     "1: leave out the first half-bit, so the audio starts on a bit's second half "
     "(default %s)",
     [] { return FormatNumber(kDefaults.nStartHalf); }},
    {"--timing-offset", EValueKind::Integer, 0.0, 800000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.nTimingOffset = static_cast<int>(d); },
     nullptr, "SAMPLES",
     "samples of silence (noise only, with --ebn0) before the transmission, 0 to 800000 "
     "(default %s)",
     [] { return FormatNumber(kDefaults.nTimingOffset); }},
    {"--lead", EValueKind::Number, 0.0, 100.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dLeadSeconds = d; }, nullptr, "SECONDS",
     "seconds of silence (noise only, with --ebn0) before the carrier starts, as a "
     "recording that begins before the satellite rises, 0 to 100 (default %s)",
     [] { return FormatNumber(kDefaults.dLeadSeconds); }},
    {"--tx-filter", EValueKind::Number, 0.0, 20000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.dTxFilterHz = d; }, nullptr, "HZ",
     "band-limit the transmitter as real ones do: a fourth-order low-pass at HZ on the keyed "
     "baseband, scaled to keep the signal's power; 0: hard keying (default %s)",
     [] { return FormatNumber(kDefaults.dTxFilterHz); }},
    {"--blocks", EValueKind::Integer, 0.0, 1000.0,
     [](SBeaconCommandLine& line, double d) { line.nBlocks = static_cast<int>(d); }, nullptr, "N",
     "number of blocks to send, 0 to 1000, repeating the source blocks cyclically "
     "(default: each source block once)",
     nullptr},
    {"--blocks-file", EValueKind::Text, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text) { line.blocksFile = text; }, "FILE",
     "send the 512-byte records of FILE (a raw block log) instead of the demo blocks "
     "(status 'A' and 'E', mailbox 'K' to 'N', binary 'X')",
     nullptr},
    {"--mode", EValueKind::Choice, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text)
     {
         // Blocks is the fallthrough, which is enough while the row lists three words; a fourth
         // word would silently become Blocks unless it gets its own branch.
         line.mode = text == "coded"    ? EBeaconMode::Coded
                     : text == "beacon" ? EBeaconMode::Beacon
                                        : EBeaconMode::Blocks;
     },
     "blocks|coded|beacon",
     "what to send: blocks, uncoded blocks; coded, coded frames (256 data bytes each, "
     "convolutionally and Reed-Solomon coded, 13 s); beacon, both the way the beacon sends "
     "them, block, coded frame, block, and so on (default %s)",
     [] { return std::string("blocks"); }},
    {"--frames", EValueKind::Integer, 0.0, 1000.0,
     [](SBeaconCommandLine& line, double d) { line.nFrames = static_cast<int>(d); }, nullptr, "N",
     "number of coded frames to send, 0 to 1000 (default: 1 with --mode coded, one fewer "
     "than the blocks with --mode beacon)",
     nullptr},
    {"--payload", EValueKind::Text, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text) { line.payloadText = text; }, "TEXT",
     "the data of every coded frame as text: four lines of 64 characters, a line ending at "
     "a newline or after 64 characters, each padded with spaces (default: pseudo-random "
     "data from --seed, new in each frame)",
     nullptr},
    {"--payload-file", EValueKind::Text, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text) { line.payloadFile = text; }, "FILE",
     "the data of every coded frame: the 256 bytes of FILE", nullptr},
    {"--symbols-out", EValueKind::Text, 0.0, 0.0, nullptr,
     [](SBeaconCommandLine& line, const std::string& text) { line.symbolsPath = text; }, "FILE",
     "also write the clean channel symbols of the coded frames to FILE, 650 bytes a frame, "
     "eight symbols a byte, the first in the most significant bit",
     nullptr},
    {"--idle-before", EValueKind::Integer, 0.0, 100000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.nIdleBefore = static_cast<int>(d); },
     nullptr, "N", "idle bytes 0x50 before the first block, 0 to 100000 (default %s)",
     [] { return FormatNumber(kDefaults.nIdleBefore); }},
    {"--idle-between", EValueKind::Integer, 0.0, 100000.0,
     [](SBeaconCommandLine& line, double d) { line.signal.nIdleBetween = static_cast<int>(d); },
     nullptr, "N", "idle bytes 0x50 after each block, 0 to 100000 (default %s)",
     [] { return FormatNumber(kDefaults.nIdleBetween); }},
    {"--seed", EValueKind::Integer, 0.0, 4294967295.0,
     [](SBeaconCommandLine& line, double d) { line.signal.nSeed = static_cast<uint32_t>(d); },
     nullptr, "N", "noise seed, 0 to 4294967295; same seed, same file (default %s)",
     [] { return FormatNumber(kDefaults.nSeed); }},
    {"--rate", EValueKind::Integer, -kAnyValue, kAnyValue,
     [](SBeaconCommandLine& line, double d) { line.signal.dSampleRate = d; }, nullptr, "HZ",
     "sample rate of the file, 6000 to 96000 Hz (default %s); quadrel-rx and the desktop "
     "receiver take recordings at 8000 to 192000 samples/s, converting them to their 8000; "
     "with --iq 8000 to 2400000",
     [] { return FormatNumber(kDefaults.dSampleRate); }},
    {"--help", EValueKind::Flag, 0.0, 0.0,
     [](SBeaconCommandLine& line, double) { line.bHelp = true; }, nullptr, nullptr,
     "print this help and exit", nullptr},
    {"--version", EValueKind::Flag, 0.0, 0.0,
     [](SBeaconCommandLine& line, double) { line.bVersion = true; }, nullptr, nullptr,
     "print the version and exit", nullptr},
};

// The reason a value is refused, or empty when entry takes it.
std::string CheckValue(const SOptionEntry& entry, const std::string& value)
{
    // An empty result means accepted, so each refusal has to return some text. Text and Choice
    // return before the numeric part and never reach the limits.
    const std::string shown = entry.pName;
    if (entry.kind == EValueKind::Text)
        return value.empty() ? "option '" + shown + "' needs a non-empty value" : "";
    // Choices are matched with a bar on both sides so that only whole words count: "cs16" is
    // sought as "|cs16|" in "|cu8|cs16|cf32|" and found, while "cs1" becomes "|cs1|" and is not.
    if (entry.kind == EValueKind::Choice)
    {
        const std::string choices = std::string("|") + entry.pValueName + "|";
        // A value with a bar of its own is refused first, as "cu8|cs16" would otherwise be found
        // as a piece of the list.
        if (!value.empty() && value.find('|') == std::string::npos &&
            choices.find("|" + value + "|") != std::string::npos)
            return "";
        // Turns the list into a phrase. The last bar has to go first, while it can still be told
        // from the others: "cu8|cs16|cf32" becomes "cu8|cs16 or cf32", then "cu8, cs16 or cf32".
        std::string words = entry.pValueName;
        const size_t nLast = words.rfind('|');
        words.replace(nLast, 1, " or ");
        for (size_t nAt = words.find('|'); nAt != std::string::npos; nAt = words.find('|'))
            words.replace(nAt, 1, ", ");
        return "option '" + shown + "' must be " + words + ", not '" + value + "'";
    }

    const bool bInteger = entry.kind == EValueKind::Integer;
    double dValue = 0.0;
    long long nValue = 0;
    // Just one of dValue and nValue is filled, depending on the kind.
    const bool bNumber =
        bInteger ? ParseWholeNumber(value, &nValue) : ParseFiniteNumber(value, &dValue);
    if (!bNumber)
        return "option '" + shown + "' expects " + (bInteger ? "a whole number" : "a number") +
               ", not '" + value + "'";
    // From here on one range test serves both kinds. The conversion is exact for whole numbers up
    // to 2^53, about 9e15, which is beyond the widest limit in the table, 1e15.
    if (bInteger)
        dValue = static_cast<double>(nValue);
    // Both ends are allowed: --amplitude takes 1 and 32767, but 40000 goes on to the message
    // below.
    if (dValue >= entry.dMin && dValue <= entry.dMax)
        return "";
    // Whole numbers from 0 to 1 leave just two values, as with --start-half, so the message names
    // them instead of a range.
    if (bInteger && entry.dMin == 0.0 && entry.dMax == 1.0)
        return "option '" + shown + "' must be 0 or 1, not " + value;
    // The limits are formatted, but the value is repeated as it was typed.
    return "option '" + shown + "' must be between " + FormatNumber(entry.dMin) + " and " +
           FormatNumber(entry.dMax) + ", not " + value;
}

// Every entry of the table as a CLI11 option that sets its field once the line is read.
void AddOptions(CLI::App& app, SBeaconCommandLine* pLine)
{
    // The loop must go by reference: the callbacks below keep the address of entry and run later,
    // during parsing. The table lives as long as the program; a copy made per turn of the loop
    // would be gone by then.
    for (const SOptionEntry& entry : kOptions)
    {
        if (entry.kind == EValueKind::Flag)
        {
            // The setters of flags ignore the 1.0. Without disable_flag_override, CLI11 would
            // accept a form such as --iq=false as a flag given with the value false; with it, that
            // is an error.
            app.add_flag_callback(entry.pName, [pLine, &entry] { entry.pSetNumber(*pLine, 1.0); })
                ->disable_flag_override();
            continue;
        }
        // Taken as a string whatever the kind, so that CheckValue sees the text as typed and can
        // quote it. When an option is repeated, the last value is the one set.
        app.add_option_function<std::string>(entry.pName,
                                             [pLine, &entry](const std::string& value)
                                             {
                                                 // The choice of setter must agree with the row,
                                                 // since the other pointer is null.
                                                 if (entry.kind == EValueKind::Text ||
                                                     entry.kind == EValueKind::Choice)
                                                     entry.pSetText(*pLine, value);
                                                 else
                                                 {
                                                     double dValue = 0.0;
                                                     // The result can be ignored, as the check below runs
                                                     // before this callback and has already accepted the
                                                     // value. Integers are read as a double too, because
                                                     // pSetNumber takes nothing else.
                                                     ParseFiniteNumber(value, &dValue);
                                                     entry.pSetNumber(*pLine, dValue);
                                                 }
                                             })
            ->check(ValueCheck(entry.pName, [&entry](const std::string& value)
                               { return CheckValue(entry, value); }))
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

// Word-wraps text to lines of at most nWidth columns, each starting with the indent.
std::string Wrap(const std::string& text, const std::string& indent, size_t nWidth)
{
    // Fills current word by word and moves it to result once the next word no longer fits. A line
    // no longer than the indent counts as empty, which is how the first word of a line is
    // recognised.
    std::string result;
    std::string current = indent;
    size_t nStart = 0;
    while (nStart < text.size())
    {
        // Words end at a single space; the last one has none after it and ends with the text.
        size_t nEnd = text.find(' ', nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        const std::string word = text.substr(nStart, nEnd - nStart);
        // The 1 is the space that joins the word to the line. At width 78, a line of 70 columns
        // takes a word of 7 (70 + 1 + 7 = 78) but not one of 8. An empty line takes a word of
        // whatever length, so a word that is too long stands alone and overruns the width instead
        // of looping or being cut.
        if (current.size() > indent.size() && current.size() + 1 + word.size() > nWidth)
        {
            result += current + "\n";
            current = indent;
        }
        if (current.size() > indent.size())
            current += ' ';
        current += word;
        nStart = nEnd + 1;
    }
    // The last line is still in current when the loop ends. Empty text gives a line of the indent
    // alone.
    return result + current + "\n";
}

// Options that contradict each other or the mode, as a one-line reason; empty when none.
std::string ConflictingOptions(const CLI::App& app, const SBeaconCommandLine& line)
{
    // Asks whether the option was typed, which the struct cannot tell when the value equals the
    // default. CLI11 throws for a name that was never registered, so the names used below must
    // exist in kOptions.
    auto given = [&app](const char* pName) { return app.count(pName) > 0; };
    // Both options write the same field, so with the two together one level would silently replace
    // the other.
    if (given("--ebn0") && given("--esn0"))
        return "give the noise level once, with --ebn0 or --esn0";
    if (given("--lead") && given("--timing-offset"))
        return "give the silence before the signal once, with --lead or --timing-offset";
    if (given("--payload") && given("--payload-file"))
        return "give the coded frames' data once, with --payload or --payload-file";
    // Beacon mode sends blocks and coded frames alike, so it passes both lists; each list is
    // refused only in the mode that has no use for it.
    const char* pCodedOnly[] = {"--frames", "--payload", "--payload-file", "--symbols-out"};
    const char* pBlocksOnly[] = {"--blocks", "--blocks-file"};
    if (line.mode == EBeaconMode::Blocks)
        for (const char* pName : pCodedOnly)
            if (given(pName))
                return std::string("option '") + pName +
                       "' is for coded frames: give --mode coded or --mode beacon";
    if (line.mode == EBeaconMode::Coded)
        for (const char* pName : pBlocksOnly)
            if (given(pName))
                return std::string("option '") + pName +
                       "' is for uncoded blocks: give --mode blocks or --mode beacon";
    // Parsing has finished by now, so it makes no difference whether --iq came before or after the
    // option it goes with.
    if (!line.signal.bIq)
    {
        for (const char* pName : {"--format", "--sigmf", "--center-freq"})
            if (given(pName))
                return std::string("option '") + pName + "' is for I/Q output: give --iq";
    }
    else
    {
        for (const char* pName : {"--ssb", "--clip"})
            if (given(pName))
                return std::string("option '") + pName + "' is for audio, not for --iq";
    }
    if (given("--payload"))
    {
        // A trial conversion whose result is thrown away: it makes a text that does not fit a
        // frame fail as a bad argument. The file of --payload-file is not opened here.
        CodedPayload payload;
        std::string reason;
        if (!PayloadFromText(line.payloadText, &payload, &reason))
            return "option '--payload': " + reason;
    }
    return "";
}

// --freq and --rate take wider values with --iq than for audio: the reason a value given
// is out of the range of the output's kind, or empty.
std::string RangeForKind(const CLI::App& app, const SBeaconCommandLine& line)
{
    // One option with both pairs of limits; bIq selects the pair.
    struct SRange
    {
        const char* pName;
        double dAudioMin, dAudioMax, dIqMin, dIqMax;
    };
    // For --freq with --iq this is only a coarse bound. The real one depends on the rate and is
    // tested in ParseBeaconCommandLine.
    const SRange ranges[] = {
        {"--freq", BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz, -kIqHighestRate,
         kIqHighestRate},
        {"--rate", kAudioLowestRate, kAudioHighestRate, kIqLowestRate, kIqHighestRate},
    };
    for (const SRange& range : ranges)
    {
        const CLI::Option* pOption = app.get_option(range.pName);
        // Only typed values are judged here; a default is left alone.
        if (pOption->count() == 0 || pOption->results().empty())
            continue;
        // The last value, to match the TakeLast policy by which the struct was set.
        const std::string& value = pOption->results().back();
        double dValue = 0.0;
        ParseFiniteNumber(value, &dValue);
        // Example: --rate 6000 is fine for audio, whose lower limit is 6000, but with --iq the
        // limit is 8000 and the message says "must be between 8000 and 2400000 with --iq, not
        // 6000".
        const double dMin = line.signal.bIq ? range.dIqMin : range.dAudioMin;
        const double dMax = line.signal.bIq ? range.dIqMax : range.dAudioMax;
        if (dValue < dMin || dValue > dMax)
            return "option '" + std::string(range.pName) + "' must be between " +
                   FormatNumber(dMin) + " and " + FormatNumber(dMax) +
                   (line.signal.bIq ? " with --iq" : "") + ", not " + value;
    }
    return "";
}

} // namespace

// Returns true when the struct may be used, or false with a one-line reason in *pError. Both
// pointers must be valid. The struct is reset first, so nothing carries over from an earlier call,
// but after a failure it can hold part of the new values. On success *pError is not cleared here.
bool ParseBeaconCommandLine(const std::vector<std::string>& args, SBeaconCommandLine* pLine,
                            std::string* pError)
{
    *pLine = SBeaconCommandLine{};

    // A request for help or the version wins over whatever else is on the line.
    if (HasFlagBeforeEnd(args, {"--help", "-h"}))
    {
        // Everything else stays at its default and outputPath is not filled in, so callers have to
        // look at bHelp and bVersion before using the rest.
        pLine->bHelp = true;
        return true;
    }
    // Tested second, so help wins when both are given.
    if (HasFlagBeforeEnd(args, {"--version"}))
    {
        pLine->bVersion = true;
        return true;
    }

    CLI::App app("quadrel-beacon");
    // Called without a name, this removes CLI11's built-in help option. The table registers --help
    // itself, and CLI11 refuses to add the same name twice.
    app.set_help_flag();
    AddOptions(app, pLine);
    // A vector rather than a single string, so that surplus names are collected and can be
    // reported below in this tool's own words. CLI11 writes to it during parsing, so it has to
    // outlive that call.
    std::vector<std::string> positional;
    app.add_option("output", positional);
    std::vector<std::string> extras;
    // The table's setters run in here; until it has succeeded, the values in *pLine mean nothing.
    if (!ParseCommandLine(app, args, &extras, pError))
        return false;
    // Leftover arguments join the positional ones, so both count towards the single output name
    // allowed.
    positional.insert(positional.end(), extras.begin(), extras.end());

    if (positional.empty())
    {
        *pError = "no output file given";
        return false;
    }
    if (positional.size() > 1)
    {
        *pError = "unexpected argument '" + positional[1] + "': give only one output file";
        return false;
    }
    // An argument that is present but empty, as from an unset shell variable in quotes, passes the
    // two counts above and needs its own message.
    if (positional.front().empty())
    {
        *pError = "the output file name is empty";
        return false;
    }
    pLine->outputPath = positional.front();

    // Comes before the ranges, so that someone who mixes options of two kinds hears about that
    // first.
    if (const std::string conflict = ConflictingOptions(app, *pLine); !conflict.empty())
    {
        *pError = conflict;
        return false;
    }

    if (const std::string reason = RangeForKind(app, *pLine); !reason.empty())
    {
        *pError = reason;
        return false;
    }
    // Each part may be in range while the sum is not, so the sum is tested once more against the
    // rate in use.
    const double dCarrier = pLine->signal.dCarrierHz + pLine->signal.dCarrierOffsetHz;
    if (pLine->signal.bIq)
    {
        // At a rate of 48000 the edge is 0.45 * 48000 = 21600 Hz, so --freq 21000 with --offset
        // 1000 gives 22000 and is refused. The edge itself is allowed, and fabs covers carriers
        // below the centre.
        const double dEdge = kIqBandFraction * pLine->signal.dSampleRate;
        if (std::fabs(dCarrier) > dEdge)
        {
            *pError = "carrier plus offset (" + FormatNumber(dCarrier) + " Hz) must lie within " +
                      FormatNumber(dEdge) + " Hz of the centre, 0.45 times the rate";
            return false;
        }
        return true;
    }
    // Audio has no negative frequencies, so the carrier must lie strictly between 0 and half the
    // rate. At --rate 6000 that is 3000 Hz: --freq 3200 fails alone but passes with --offset -500,
    // which gives 2700.
    const double dNyquist = pLine->signal.dSampleRate / 2.0;
    if (dCarrier <= 0.0 || dCarrier >= dNyquist)
    {
        *pError = "carrier plus offset (" + FormatNumber(dCarrier) +
                  " Hz) must lie between 0 and " + FormatNumber(dNyquist) + " Hz";
        return false;
    }
    return true;
}

// The introduction and the exit statuses are fixed text; the options between them come from the
// table.
std::string BeaconUsageText()
{
    std::string text = "Usage: quadrel-beacon [OPTION]... OUTPUT.wav\n"
                       "OUTPUT.wav - writes the recording to standard output.\n"
                       "Writes the 400 bit/s BPSK telemetry beacon as a receiver's audio output:\n"
                       "a mono 16-bit PCM WAV file of idle bytes 0x50, then for each block the\n"
                       "sync word, 512 data bytes and their CRC-16, then idle bytes again.\n"
                       "With --mode coded or beacon it sends coded frames too: 5200 channel\n"
                       "symbols each, modulated like the blocks' bits, followed by idle bytes.\n"
                       "\n"
                       "Options (a value may also be given as --option=VALUE):\n";
    for (const SOptionEntry& entry : kOptions)
    {
        std::string head = std::string("  ") + entry.pName;
        if (entry.pValueName)
            head += std::string(" ") + entry.pValueName;
        // The short form is not in the table, since ParseBeaconCommandLine looks for it before
        // CLI11 runs, so it is added by hand here.
        if (entry.kind == EValueKind::Flag && std::string(entry.pName) == "--help")
            head += ", -h";
        std::string help = entry.pHelp;
        // The default goes in before wrapping, because its length shifts the line breaks. It is a
        // plain text replacement of the first "%s", not a printf format, so other percent signs in
        // a help string would need no doubling.
        if (entry.pDefault)
        {
            const size_t nAt = help.find("%s");
            if (nAt != std::string::npos)
                help.replace(nAt, 2, entry.pDefault());
        }
        // The option stands on its own line, with its help below it, indented by six and kept
        // within 78 columns.
        text += head + "\n" + Wrap(help, "      ", 78);
    }
    text += "\n"
            "Exit status: 0 success, 1 the blocks file or the output file failed,\n"
            "2 bad arguments.\n";
    return text;
}
