/*
 * Passes a frame's soft values through the member arrays, each step reading what the one before
 * wrote, so one decoder object cannot serve two Decode calls at once.
 */
#include "CodedFrameDecoder.h"

#include "CodewordLayout.h"
#include "Interleaver.h"
#include "Scrambler.h"
#include "SoftScaling.h"

#include <algorithm>

bool CCodedFrameDecoder::Decode(const double* pSoft, SCodedFrame* pFrame)
{
    ScaleSoftValues(pSoft, kCodedFrameSymbols, m_Scaled.data());
    Deinterleave(m_Scaled.data(), m_Code.data());
    m_Viterbi.Decode(m_Code.data(), m_Block.data());
    return Correct(m_Block.data(), pFrame);
}

bool CCodedFrameDecoder::Correct(unsigned char* pBlock, SCodedFrame* pFrame)
{
    // The encoder makes the same call, so scrambling twice must restore the bytes.
    Scramble(pBlock, kRsBlockBytes);
    pFrame->bOk = true;
    for (int j = 0; j < kRsCodewords; ++j)
    {
        unsigned char word[kRsLength];
        GatherCodeword(pBlock, j, word);
        pFrame->status[j] = RsDecode(word, &pFrame->corrected[j]);
        // A failed codeword does not end the loop, so status and corrected are filled for both.
        pFrame->bOk = pFrame->bOk && pFrame->status[j] == ERsDecodeStatus::Ok;
        ScatterCodeword(word, j, pBlock);
    }
    std::copy_n(pBlock, kCodedPayloadBytes, pFrame->payload.begin());
    return pFrame->bOk;
}
