// The whole transmit chain of a coded frame: 256 data bytes to 5200 channel symbols.
#pragma once

#include "CodedFrameFormat.h"

#include <array>

using CodedPayload = std::array<unsigned char, kCodedPayloadBytes>;
using CodedFrameSymbols = std::array<unsigned char, kCodedFrameSymbols>; // 0 or 1 each
using PackedCodedFrame = std::array<unsigned char, kCodedPackedBytes>;
using ReedSolomonBytes = std::array<unsigned char, kRsBlockBytes>;

// The 320 bytes before scrambling: the data, then the 64 parity bytes, parity byte k of
// codeword j at 256 + 2 k + j.
ReedSolomonBytes ReedSolomonBlock(const CodedPayload& payload);

// Channel symbols in send order, a 1 sent as a phase reversal: the payload's block, or any
// 320 bytes taken for one, scrambled, convolutionally encoded and interleaved.
CodedFrameSymbols EncodeCodedFrame(const CodedPayload& payload);
CodedFrameSymbols EncodeReedSolomonBytes(ReedSolomonBytes block);

// Symbol t as bit 7 - t mod 8 of byte t / 8.
PackedCodedFrame PackCodedFrame(const CodedFrameSymbols& symbols);
