// What the decoding of one coded frame yields.
#pragma once

#include "CodedFrameFormat.h"
#include "ReedSolomonDecoder.h"
#include "quadrel.h"

#include <array>
#include <cstdint>

struct SCodedFrame
{
    // The 256 data bytes: corrected when bOk, otherwise as the trellis decoder left them,
    // with no guarantee at all.
    std::array<unsigned char, kCodedPayloadBytes> payload{};
    std::array<ERsDecodeStatus, kRsCodewords> status{}; // per codeword
    std::array<int, kRsCodewords> corrected{};          // bytes corrected per codeword
    bool bOk = false;                                   // both codewords decoded

    // Set by the stream receiver: where the frame's first symbol lies in the stream (counted
    // from the first value pushed since construction or Reset), and its sync score (-1 .. 1).
    int64_t nStart = 0;
    double dSyncScore = 0.0;
    // Which detector's symbols decoded it (RX_DETECTOR_DIFFERENTIAL or
    // RX_DETECTOR_COHERENT); for a frame that failed, the differential one.
    int nDetector = RX_DETECTOR_DIFFERENTIAL;
    // How many passes before the pass that reports it the frame was found: 0, unless the
    // receiver found it by demodulating its look-back again.
    int nPassesAgo = 0;

    int TotalCorrected() const { return corrected[0] + corrected[1]; }
    bool CodewordFailed(int j) const { return status[j] != ERsDecodeStatus::Ok; }
};
