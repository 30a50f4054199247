/*
 * Checks the command line parser from both sides, with one table of accepted argument lists and
 * one of rejected lists, and then the layout of the help text. An accepted row describes its
 * result as changes to a default-constructed command line, and the whole structure is compared, so
 * an option that disturbs an unrelated field fails too. A rejected row gives a fragment of the
 * message, which leaves the rest of the wording free.
 */
#include "BeaconOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace
{

// Brackets keep empty arguments and leading spaces visible in a failure trace: {"--freq", " 1200"}
// becomes "[--freq][ 1200]".
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += "[" + arg + "]";
    return text;
}

} // namespace

TEST(ParseBeaconCommandLine, AcceptsGoodArguments)
{
    struct SCase
    {
        std::vector<std::string> args;
        // Applied to a fresh default object, so a row names just the fields its arguments are
        // meant to alter. A new option needs a row here and, for its limits, rows in the table of
        // rejected lists.
        std::function<void(SBeaconCommandLine&)> expect; // changes from the defaults
    };
    // The closing rows cover arguments that change how the rest is read. After "--" a leading dash
    // no longer marks an option, so "-odd.wav" is the output path. Help and version need no output
    // path, and -h wins even when an unknown option comes before it. Naming the blocks mode
    // explicitly equals leaving the mode out.
    const SCase cases[] = {
        {{"out.wav"}, [](SBeaconCommandLine& e) { e.outputPath = "out.wav"; }},
        {{"--freq", "1200", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.dCarrierHz = 1200.0;
             e.outputPath = "a.wav";
         }},
        {{"--freq=1200.5", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.dCarrierHz = 1200.5;
             e.outputPath = "a.wav";
         }},
        {{"a.wav", "--freq", "800"},
         [](SBeaconCommandLine& e)
         {
             // Options are still recognised after the output path, so the path need not come last.
             e.signal.dCarrierHz = 800.0;
             e.outputPath = "a.wav";
         }},
        {{"--freq", "1000", "--freq", "1100", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             // A repeated option is no error: the later value replaces the earlier one, here 1100
             // over 1000.
             e.signal.dCarrierHz = 1100.0;
             e.outputPath = "a.wav";
         }},
        {{"--phase-noise", "4.5", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.dPhaseNoiseDeg = 4.5;
             e.outputPath = "a.wav";
         }},
        {{"--amplitude", "32767", "--ebn0", "-3", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             // The upper limit itself is accepted. The "-3" that follows --ebn0 is taken as its
             // value although it starts with a dash, whereas "--ssb" after --freq counts as a
             // missing value in the table of rejected lists.
             e.signal.dAmplitude = 32767.0;
             // Giving a noise level also switches the noise on; there is no separate switch for it
             // in this row.
             e.signal.bNoise = true;
             e.signal.dEbN0Db = -3.0;
             e.outputPath = "a.wav";
         }},
        {{"--offset", "-25.5", "--drift", "0.5", "--clock-ppm", "-200", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.dCarrierOffsetHz = -25.5;
             e.signal.dDriftHzPerSec = 0.5;
             e.signal.dClockErrorPpm = -200.0;
             e.outputPath = "a.wav";
         }},
        {{"--ssb", "--clip", "12000", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.bSsbPassband = true;
             e.signal.dClipLevel = 12000.0;
             e.outputPath = "a.wav";
         }},
        {{"--start-half", "1", "--timing-offset", "5", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.nStartHalf = 1;
             e.signal.nTimingOffset = 5;
             e.outputPath = "a.wav";
         }},
        {{"--blocks", "0", "--idle-before", "0", "--idle-between", "3", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             // Zero is a valid count for blocks and for leading idle bytes, so both must be told
             // apart from an option that was not given.
             e.nBlocks = 0;
             e.signal.nIdleBefore = 0;
             e.signal.nIdleBetween = 3;
             e.outputPath = "a.wav";
         }},
        {{"--seed", "4294967295", "--blocks-file", "T001217.raw", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             // The largest 32-bit unsigned value must survive parsing intact; 4294967296, one
             // more, is rejected below.
             e.signal.nSeed = 4294967295u;
             e.blocksFile = "T001217.raw";
             e.outputPath = "a.wav";
         }},
        {{"--rate", "16000", "--freq", "3400", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.signal.dSampleRate = 16000.0;
             e.signal.dCarrierHz = 3400.0;
             e.outputPath = "a.wav";
         }},
        {{"--mode", "coded", "--frames", "3", "--payload", "HI\nTHERE", "--symbols-out", "s.bin",
          "--esn0", "2.5", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             e.mode = EBeaconMode::Coded;
             e.nFrames = 3;
             // The payload holds a real newline character, which must reach the structure
             // unchanged.
             e.payloadText = "HI\nTHERE";
             e.symbolsPath = "s.bin";
             e.signal.bNoise = true;
             // --esn0 stores its number in the same field as --ebn0, and in coded mode 2.5 arrives
             // there unconverted. Giving both options is therefore rejected below.
             e.signal.dEbN0Db = 2.5;
             e.outputPath = "a.wav";
         }},
        {{"--mode=beacon", "--blocks", "2", "--payload-file", "p.bin", "a.wav"},
         [](SBeaconCommandLine& e)
         {
             // This mode takes block options and payload options together, while the blocks mode
             // refuses the payload and the coded mode refuses the blocks.
             e.mode = EBeaconMode::Beacon;
             e.nBlocks = 2;
             e.payloadFile = "p.bin";
             e.outputPath = "a.wav";
         }},
        {{"--mode", "blocks", "a.wav"}, [](SBeaconCommandLine& e) { e.outputPath = "a.wav"; }},
        {{"--", "-odd.wav"}, [](SBeaconCommandLine& e) { e.outputPath = "-odd.wav"; }},
        {{"--help"}, [](SBeaconCommandLine& e) { e.bHelp = true; }},
        {{"--bogus", "-h"}, [](SBeaconCommandLine& e) { e.bHelp = true; }},
        {{"--version"}, [](SBeaconCommandLine& e) { e.bVersion = true; }},
    };

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(Joined(test.args));
        SBeaconCommandLine expected;
        test.expect(expected);
        SBeaconCommandLine line;
        std::string error;
        // The assertion ends the whole test at the first list that is refused, since comparing the
        // fields of a failed parse would only add noise.
        ASSERT_TRUE(ParseBeaconCommandLine(test.args, &line, &error)) << error;
        EXPECT_EQ(line, expected);
    }
}

TEST(ParseBeaconCommandLine, RejectsBadArgumentsWithAReason)
{
    struct SCase
    {
        std::vector<std::string> args;
        // A fragment that must occur somewhere in the message, usually the option's name or its
        // permitted range.
        const char* pReason;
    };
    // Numeric rows sit just outside a limit, such as 199.9 against 200, or carry text that a
    // lenient conversion would let through, such as "1e3x" and " 1200". The carrier is also
    // checked together with its offset: 3400 + 700 = 4100 Hz lies above the band and 200 - 300 =
    // -100 Hz below it. Rows with two options cover combinations that are refused although each
    // option is known.
    const SCase cases[] = {
        {{}, "no output file"},
        {{"--bogus", "a.wav"}, "unknown option '--bogus'"},
        {{"-f", "a.wav"}, "unknown option '-f'"},
        {{"--freq"}, "'--freq' needs a value"},
        {{"--freq", "--ssb", "a.wav"}, "'--freq' needs a value"},
        {{"--freq", "a.wav"}, "expects a number, not 'a.wav'"},
        {{"--freq", "1e3x", "a.wav"}, "expects a number"},
        {{"--freq", " 1200", "a.wav"}, "expects a number"},
        {{"--freq", "nan", "a.wav"}, "expects a number"},
        {{"--ebn0", "", "a.wav"}, "expects a number"},
        {{"--freq", "199.9", "a.wav"}, "between 200 and 3400"},
        {{"--freq", "3401", "a.wav"}, "between 200 and 3400"},
        {{"--amplitude", "0", "a.wav"}, "between 1 and 32767"},
        {{"--amplitude", "40000", "a.wav"}, "between 1 and 32767"},
        {{"--blocks", "-1", "a.wav"}, "between 0 and 1000"},
        {{"--blocks", "2.5", "a.wav"}, "expects a whole number"},
        {{"--idle-before", "-4", "a.wav"}, "'--idle-before' must be between 0"},
        {{"--idle-between", "-1", "a.wav"}, "'--idle-between' must be between 0"},
        {{"--timing-offset", "-1", "a.wav"}, "'--timing-offset' must be between 0"},
        {{"--start-half", "2", "a.wav"}, "must be 0 or 1"},
        {{"--seed", "4294967296", "a.wav"}, "between 0 and 4294967295"},
        {{"--clip", "-1", "a.wav"}, "'--clip' must be between 0"},
        {{"--phase-noise", "-0.5", "a.wav"}, "'--phase-noise' must be between 0 and 90"},
        {{"--phase-noise", "91", "a.wav"}, "'--phase-noise' must be between 0 and 90"},
        {{"--ssb=1", "a.wav"}, "takes no value"},
        {{"--blocks-file=", "a.wav"}, "non-empty"},
        {{"--blocks-file"}, "'--blocks-file' needs a value"},
        {{"a.wav", "b.wav"}, "only one output file"},
        {{"--freq", "3400", "--offset", "700", "a.wav"}, "between 0 and 4000 Hz"},
        {{"--freq", "200", "--offset", "-300", "a.wav"}, "between 0 and 4000 Hz"},
        {{"--mode", "xx", "a.wav"}, "'--mode' must be blocks, coded or beacon, not 'xx'"},
        {{"--mode", "coded|beacon", "a.wav"}, "must be blocks, coded or beacon"},
        {{"--mode", "", "a.wav"}, "must be blocks, coded or beacon"},
        {{"--frames", "1001", "--mode", "coded", "a.wav"}, "between 0 and 1000"},
        {{"--esn0", "nan", "a.wav"}, "expects a number"},
        {{"--ebn0", "3", "--esn0", "3", "a.wav"}, "once, with --ebn0 or --esn0"},
        {{"--mode", "coded", "--payload", "a", "--payload-file", "f", "a.wav"},
         "once, with --payload or --payload-file"},
        {{"--payload", "x", "a.wav"}, "'--payload' is for coded frames"},
        {{"--frames", "2", "a.wav"}, "'--frames' is for coded frames"},
        {{"--mode", "blocks", "--symbols-out", "s", "a.wav"}, "'--symbols-out' is for coded"},
        {{"--mode", "coded", "--blocks", "2", "a.wav"}, "'--blocks' is for uncoded blocks"},
        {{"--mode", "coded", "--blocks-file", "b", "a.wav"}, "'--blocks-file' is for uncoded"},
        {{"--mode", "coded", "--payload", "1\n2\n3\n4\n5", "a.wav"}, "takes 5 lines"},
    };

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(Joined(test.args));
        SBeaconCommandLine line;
        std::string error;
        EXPECT_FALSE(ParseBeaconCommandLine(test.args, &line, &error));
        EXPECT_NE(error.find(test.pReason), std::string::npos) << error;
        // The tool's own test counts exactly two lines for a usage error, the reason and a pointer
        // to the help, so a reason with a line break would upset that output.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(BeaconUsageText, ExplainsEveryOptionInNarrowLines)
{
    const std::string text = BeaconUsageText();
    for (const char* pOption :
         {"--freq",      "--amplitude",   "--ebn0",         "--offset",       "--drift",
          "--clock-ppm", "--ssb",         "--clip",         "--start-half",   "--timing-offset",
          "--blocks",    "--blocks-file", "--idle-before",  "--idle-between", "--seed",
          "--rate",      "--help",        "--version",      "--esn0",         "--mode",
          "--frames",    "--payload",     "--payload-file", "--symbols-out",  "--phase-noise"})
    {
        // The option heads its own entry: followed by its value name, a comma or the end.
        const std::string head = std::string("\n  ") + pOption;
        // Some options are prefixes of others, so the first hit is not enough. A search for
        // --blocks may stop at --blocks-file, where the next character is '-', and must then go on
        // to a later entry.
        bool bFound = false;
        for (size_t nAt = text.find(head); nAt != std::string::npos && !bFound;
             nAt = text.find(head, nAt + 1))
        {
            // A hit at the very end of the text is still a valid read: indexing a string at its
            // size yields the null character, which matches none of the three.
            const char next = text[nAt + head.size()];
            bFound = next == ' ' || next == ',' || next == '\n';
        }
        EXPECT_TRUE(bFound) << pOption;
    }
    std::istringstream lines(text);
    // getline strips the newline, so 79 characters of text still fit an 80-column terminal without
    // wrapping.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}
