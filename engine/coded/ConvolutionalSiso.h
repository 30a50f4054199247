// Symbol-by-symbol decoder of the terminated inner convolutional code (log-MAP, the max*
// correction from a table): from a priori LLRs of the 5132 code symbols it gives their
// extrinsic LLRs, for the next pass of the differential decoder, and the a posteriori
// LLRs of the 2560 data bits, for a decision. LLRs are log P(1) / P(0). The forward
// metrics of the whole trellis are kept, allocated once with the decoder.
#pragma once

#include "CodedFrameFormat.h"

#include <array>
#include <memory>

class CConvolutionalSiso
{
public:
    CConvolutionalSiso();

    // pApriori, pExtrinsic: kConvSymbols LLRs in code order, the second of each pair as
    // sent (inversion included). pDecided: 320 bytes, the data bits decided by sign, most
    // significant bit first.
    void Decode(const double* pApriori, double* pExtrinsic, unsigned char* pDecided);

private:
    using SMetrics = std::array<double, kConvStates>;
    std::unique_ptr<SMetrics[]> m_pForward; // before each input bit, and after the last
};
