// The 256 data bytes of the generator's coded frames: laid out from text, read from a
// file, or pseudo-random.
#pragma once

#include "coded/CodedFrameEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kPayloadLineLength = 64;
constexpr int kPayloadLines = kCodedPayloadBytes / kPayloadLineLength;

// Text as up to four lines of 64 characters: a line ends at each newline (a final newline
// ends the last line) and after 64 characters; each line is padded with spaces, and lines
// not given are spaces. False, with the reason in *pError, when the text needs more than
// four lines.
bool PayloadFromText(const std::string& text, CodedPayload* pPayload, std::string* pError);

// Reads a file of exactly 256 bytes. False, with the reason in *pError, otherwise.
bool ReadPayloadFile(const std::string& path, CodedPayload* pPayload, std::string* pError);

// nCount payloads of pseudo-random bytes; the same seed gives the same payloads, apart
// from the noise the same seed gives.
std::vector<CodedPayload> RandomPayloads(int nCount, uint32_t nSeed);
