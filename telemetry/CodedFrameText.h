// Text renderings of a coded frame, shared by the headless receiver's output and the
// desktop window's Coded and Raw Data tabs, so both say the same about every frame.
#pragma once

#include "quadrel.h"

#include <string>

namespace CodedFrameText
{

inline constexpr int kTextLineLength = 64;
inline constexpr int kHexLineLength = 32;

// "RS corrected 3+0 bytes" for a frame that decoded; for one that did not, which of its
// codewords failed: "FAILED (RS codeword 0)", "... 1)" or "... 0 and 1)". nCorrected as
// RX_CODED_FRAME has it: -1 for a codeword that failed.
std::string Verdict(bool bDecoded, const int nCorrected[2]);

// The 256 bytes as four lines of 64 characters, each ending in a line feed; bytes outside
// printable ASCII become '.'.
std::string Lines(const unsigned char* pBytes);

// The 256 bytes in lower-case hex, 32 to a line, each line ending in a line feed.
std::string Hex(const unsigned char* pBytes);

} // namespace CodedFrameText
