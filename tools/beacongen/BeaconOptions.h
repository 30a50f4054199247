// Command line of quadrel-beacon, parsed apart from the program so that it can be tested.
#pragma once

#include "BeaconSignal.h"
#include "IqSampleFormat.h"
#include "Transmission.h"

#include <string>
#include <vector>

struct SBeaconCommandLine
{
    SBeaconOptions signal;  // waveform and impairments
    int nBlocks = -1;       // blocks to send, cycling through the source; -1: each once
    std::string blocksFile; // 512-byte records to send; empty: the demo blocks
    EBeaconMode mode = EBeaconMode::Blocks;
    int nFrames = -1;        // coded frames to send; -1: the mode's default
    std::string payloadText; // data of every coded frame as text; empty: see payloadFile
    std::string payloadFile; // 256 bytes of data for every frame; empty: pseudo-random
    std::string symbolsPath; // where to write the frames' packed channel symbols; empty: not
    std::string outputPath;  // the WAV file to write
    // With signal.bIq: the raw samples' format, SigMF output (also when the output's name
    // ends in .sigmf-meta), and the centre frequency its metadata gives (< 0: none).
    EIqFormat iqFormat = EIqFormat::Cs16;
    bool bFormatGiven = false;
    bool bSigmf = false;
    double dCentreHz = -1.0;
    bool bHelp = false;    // print the usage text and stop
    bool bVersion = false; // print the version and stop

    bool operator==(const SBeaconCommandLine&) const = default;
};

// Parses the arguments that follow the program name. On failure returns false with a
// one-line reason in *pError; *pLine then holds nothing useful. With --help or --version the
// rest of the line is not checked.
bool ParseBeaconCommandLine(const std::vector<std::string>& args, SBeaconCommandLine* pLine,
                            std::string* pError);

// The text printed by --help: every option with its range and default.
std::string BeaconUsageText();
