// Decodes a coded frame from coherent symbol LLRs by exchanging extrinsic information
// between the differential encoder (an inner two-state code whose sync and fill inputs are
// known) and the convolutional code (outer, 64 states), trying the Reed-Solomon decoding
// after every iteration and stopping at the first that succeeds. The first iteration is
// already a soft differential decoding followed by a log-MAP decision. Everything is
// allocated with the decoder.
#pragma once

#include "CodedFrame.h"
#include "ConvolutionalSiso.h"
#include "DifferentialSiso.h"

#include <array>

class CIterativeFrameDecoder
{
public:
    static constexpr int kDefaultIterations = 12;

    // pChannel: kCodedFrameSymbols + 1 coherent symbol LLRs (log P(+1) / P(-1)), the symbol
    // before the frame first. Fills *pFrame except its stream fields and returns
    // pFrame->bOk; *pnIterations (may be null) gets the iterations run.
    bool Decode(const double* pChannel, SCodedFrame* pFrame, int nIterations = kDefaultIterations,
                int* pnIterations = nullptr);

private:
    CDifferentialSiso m_Inner;
    CConvolutionalSiso m_Outer;
    std::array<double, kCodedFrameSymbols> m_InnerApriori{};
    std::array<double, kCodedFrameSymbols> m_InnerExtrinsic{};
    std::array<double, kConvSymbols> m_OuterApriori{};
    std::array<double, kConvSymbols> m_OuterExtrinsic{};
    std::array<unsigned char, kRsBlockBytes> m_Block{};
};
