/*
 * Builds a coded frame from its payload in stages, Reed-Solomon parity first, then scrambling,
 * convolutional coding and interleaving, with packing into bytes as a separate last step.
 */
#include "CodedFrameEncoder.h"

#include "CodewordLayout.h"
#include "ConvolutionalEncoder.h"
#include "Interleaver.h"
#include "ReedSolomonEncoder.h"
#include "Scrambler.h"

ReedSolomonBytes ReedSolomonBlock(const CodedPayload& payload)
{
    ReedSolomonBytes block{};
    for (int i = 0; i < kCodedPayloadBytes; ++i)
        block[i] = payload[i];
    for (int j = 0; j < kRsCodewords; ++j)
    {
        unsigned char word[kRsLength];
        GatherCodeword(block.data(), j, word);
        RsParity(word, kRsDataBytes, word + kRsDataBytes);
        ScatterCodeword(word, j, block.data());
    }
    return block;
}

CodedFrameSymbols EncodeCodedFrame(const CodedPayload& payload)
{
    return EncodeReedSolomonBytes(ReedSolomonBlock(payload));
}

// Takes the block by value because it is scrambled in place.
CodedFrameSymbols EncodeReedSolomonBytes(ReedSolomonBytes block)
{
    Scramble(block.data(), kRsBlockBytes);
    unsigned char codeSymbols[kConvSymbols];
    ConvolutionalEncode(block.data(), codeSymbols);
    CodedFrameSymbols symbols{};
    Interleave(codeSymbols, symbols.data());
    return symbols;
}

PackedCodedFrame PackCodedFrame(const CodedFrameSymbols& symbols)
{
    PackedCodedFrame packed{};
    // The first symbol goes to the top bit: symbol 9 lands in byte 1, shifted by 6. Symbols must
    // be 0 or 1, or they would spill into neighbouring bits.
    for (int t = 0; t < kCodedFrameSymbols; ++t)
        packed[t / 8] = static_cast<unsigned char>(packed[t / 8] | symbols[t] << (7 - t % 8));
    return packed;
}
