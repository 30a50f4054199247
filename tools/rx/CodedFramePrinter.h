// How the headless receiver writes a coded frame: a summary line and its four 64-character
// text lines (and with --hex the 256 bytes), or one JSON object per line.
#pragma once

#include "quadrel.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

struct SReceivedCodedFrame
{
    const unsigned char* pBytes; // RX_CODED_FRAME_BYTES data bytes
    bool bDecoded;               // both Reed-Solomon codewords decoded
    int nCorrected[2];           // bytes corrected per codeword; -1 for one that failed
    double dFrequencyHz;         // the beacon's measured frequency, or kUnknownHz
    double dSeconds;             // position in the input where the frame was found
    std::time_t nTime;           // when it was received
    // RX_DETECTOR_*: whose symbols decoded it; -1 not said (one detector ran, or none
    // decoded it)
    int nDetector;
    double dEbN0Db; // over the frame's length; kNoEbN0 when no carrier was measured
    const std::string* pInput = nullptr; // the input it came from, when a run has several
    double dLoErrorHz = std::numeric_limits<double>::quiet_NaN(); // as SReceivedBlock's
};

// "2026-12-17T02:03:12Z  coded  RS corrected 3+0 bytes  1600 Hz  (at 12.34 s)"; a frame
// that failed says which codeword.
void PrintCodedSummaryLine(std::FILE* pOut, const SReceivedCodedFrame& frame);

// The 256 bytes as four lines of 64 characters, bytes outside printable ASCII as '.'.
void PrintCodedText(std::FILE* pOut, const SReceivedCodedFrame& frame);

// The 256 bytes in hex, as the blocks' dump has them: a column header, then 16 bytes a
// line after their address.
void PrintCodedHex(std::FILE* pOut, const SReceivedCodedFrame& frame);

// {"kind":"coded","time":...,"offset_s":...,"rs_ok":...,"rs_corrected":[a,b],
// "frequency_hz":...,"ebn0_db":...,"detector":...,"bytes":"..."}, "detector" only where
// it is said
void PrintCodedJsonLine(std::FILE* pOut, const SReceivedCodedFrame& frame);
