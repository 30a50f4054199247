// The coded frame as the beacon sends it between uncoded blocks: 256 data bytes in two
// shortened Reed-Solomon codewords, scrambled, convolutionally encoded and interleaved with
// a distributed sync vector into 5200 channel symbols, each sent like an uncoded data bit.
#pragma once

#include "BeaconFormat.h"

#include <array>

// Frame. A channel symbol is sent like an uncoded data bit, at the same rate.
constexpr int kCodedPayloadBytes = 256;
constexpr int kCodedFrameSymbols = 5200;
static_assert(kCodedFrameSymbols == 13 * BeaconFormat::kBitRate, "a frame lasts 13 s");
constexpr int kCodedPackedBytes = kCodedFrameSymbols / 8;

// Reed-Solomon (160,128) over GF(2^8): the (255,223) code shortened by 95 leading zeros.
constexpr unsigned kGfPolynomial = 0x187; // x^8 + x^7 + x^2 + x + 1, alpha = 0x02
constexpr int kRsCodewords = 2;           // byte i of the payload goes to codeword i mod 2
constexpr int kRsFullLength = 255;
constexpr int kRsLength = 160;
constexpr int kRsDataBytes = 128;
constexpr int kRsParityBytes = 32;
constexpr int kRsShortening = kRsFullLength - kRsLength; // virtual zero positions
constexpr int kRsMaxErrors = kRsParityBytes / 2;
constexpr int kRsFirstRoot = 112; // roots alpha^(kRsRootStep * (kRsFirstRoot + i))
constexpr int kRsRootStep = 11;
constexpr int kRsBlockBytes = kRsCodewords * kRsLength; // data, then parity interleaved

// Additive scrambler over the 320 bytes: x^8 + x^7 + x^5 + x^3 + 1, all ones at each frame.
constexpr int kScramblerStages = 8;

// Convolutional code: rate 1/2, constraint length 7, zero start, six tail bits.
constexpr int kConvMemory = 6;
constexpr int kConvStates = 1 << kConvMemory;
constexpr int kConvInputBits = kRsBlockBytes * 8 + kConvMemory;
constexpr int kConvSymbols = 2 * kConvInputBits;

// Interleaver: row 0 the sync vector, rows 1.. the code symbols row by row, then fill
// zeros; sent column by column.
constexpr int kInterleaverRows = 80;
constexpr int kInterleaverColumns = 65;
constexpr int kSyncLength = kInterleaverColumns;
constexpr int kSyncSpacing = kInterleaverRows; // sync bit j is channel symbol 80 j
constexpr int kFillSymbols = kInterleaverRows * kInterleaverColumns - kSyncLength - kConvSymbols;
static_assert(kFillSymbols == 3);
static_assert(kInterleaverRows * kInterleaverColumns == kCodedFrameSymbols);

// The first 65 terms of the 7-stage maximal-length sequence a[k+7] = a[k] ^ a[k+3],
// a[0..6] all ones.
constexpr std::array<unsigned char, kSyncLength> MakeSyncVector()
{
    std::array<unsigned char, kSyncLength> sync{};
    for (int k = 0; k < kSyncLength; ++k)
        sync[k] = k < 7 ? 1 : static_cast<unsigned char>(sync[k - 7] ^ sync[k - 4]);
    return sync;
}
constexpr std::array<unsigned char, kSyncLength> kSyncVector = MakeSyncVector();
