// A coded frame as the library's interface hands it to hosts.
#pragma once

#include "coded/CodedFrame.h"
#include "quadrel.h"

#include <cstring>

static_assert(RX_CODED_FRAME_BYTES == kCodedPayloadBytes && kRsCodewords == 2);

// Returns pDst->bDecoded.
inline int ExportCodedFrame(const SCodedFrame& frame, RX_CODED_FRAME* pDst)
{
    std::memcpy(pDst->bytes, frame.payload.data(), RX_CODED_FRAME_BYTES);
    pDst->bDecoded = frame.bOk ? 1 : 0;
    for (int j = 0; j < kRsCodewords; ++j)
        pDst->nCorrected[j] = frame.CodewordFailed(j) ? -1 : frame.corrected[j];
    pDst->nDetector = frame.nDetector;
    return pDst->bDecoded;
}
