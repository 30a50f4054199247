// Decodes one coded frame from the soft values of its 5200 channel symbols: scaling,
// de-interleaving, Viterbi decoding, descrambling and the Reed-Solomon decoding of both
// codewords. Its working arrays are allocated once, with the decoder.
#pragma once

#include "CodedFrame.h"
#include "ViterbiDecoder.h"

#include <array>

class CCodedFrameDecoder
{
public:
    // pSoft: 5200 values, one per channel symbol from the frame's first, > 0 for a 1
    // (a phase reversal). Fills *pFrame except its stream fields; returns pFrame->bOk.
    bool Decode(const double* pSoft, SCodedFrame* pFrame);

    // The steps after the trellis: pBlock holds the 320 bytes a trellis decoder decided;
    // they are descrambled and Reed-Solomon decoded in place, and *pFrame filled as Decode
    // does. Returns pFrame->bOk.
    static bool Correct(unsigned char* pBlock, SCodedFrame* pFrame);

private:
    std::array<double, kCodedFrameSymbols> m_Scaled{};
    std::array<double, kConvSymbols> m_Code{};
    std::array<unsigned char, kRsBlockBytes> m_Block{};
    CViterbiDecoder m_Viterbi;
};
