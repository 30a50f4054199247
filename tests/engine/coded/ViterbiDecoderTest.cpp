/*
 * Random blocks are convolutionally encoded, turned into soft values of +1 and -1, damaged at
 * chosen symbols and decoded, and the decided bytes are compared with those sent. RandomBytes and
 * EncodedSoft make the input; a test alters single soft values before it hands the array to
 * Decode. The first two tests reuse one decoder for several blocks, so they also require that
 * nothing left from one block spoils the next.
 */
#include "coded/ViterbiDecoder.h"
#include "CodedTestSupport.h"
#include "coded/ConvolutionalEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace codedtest;

namespace
{

ReedSolomonBytes RandomBytes(uint32_t nSeed)
{
    std::mt19937 engine(nSeed);
    ReedSolomonBytes bytes;
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(engine());
    return bytes;
}

std::vector<double> EncodedSoft(const ReedSolomonBytes& bytes)
{
    unsigned char code[kConvSymbols];
    ConvolutionalEncode(bytes.data(), code);
    std::vector<double> soft(kConvSymbols);
    for (int q = 0; q < kConvSymbols; ++q)
        soft[q] = code[q] ? 1.0 : -1.0;
    return soft;
}

} // namespace

TEST(ViterbiDecoder, DecodesCleanSymbols)
{
    auto decoder = std::make_unique<CViterbiDecoder>();
    for (uint32_t nSeed : {1u, 2u, 3u})
    {
        const ReedSolomonBytes sent = RandomBytes(nSeed);
        ReedSolomonBytes decided{};
        decoder->Decode(EncodedSoft(sent).data(), decided.data());
        EXPECT_EQ(decided, sent);
    }
}

TEST(ViterbiDecoder, CorrectsScatteredSymbolErrors)
{
    struct SCase
    {
        int nSpacing; // one wrong symbol in this many
        int nOffset;
        double dWrongLevel; // magnitude of the wrong values
    };
    // Case {7, 1, 0.5} reverses symbols 1, 8, 15 and so on at half the magnitude of the correct
    // ones; {24, 2, 2.0} has fewer errors, each twice as confident.
    const SCase cases[] = {{12, 0, 1.0}, {12, 5, 1.0}, {9, 3, 1.0}, {7, 1, 0.5}, {24, 2, 2.0}};
    auto decoder = std::make_unique<CViterbiDecoder>();
    for (const SCase& test : cases)
    {
        SCOPED_TRACE("one in " + std::to_string(test.nSpacing) + " from " +
                     std::to_string(test.nOffset));
        const ReedSolomonBytes sent = RandomBytes(static_cast<uint32_t>(test.nSpacing));
        std::vector<double> soft = EncodedSoft(sent);
        int nWrong = 0;
        for (int q = test.nOffset; q < kConvSymbols; q += test.nSpacing, ++nWrong)
            soft[q] = soft[q] > 0 ? -test.dWrongLevel : test.dWrongLevel;
        ReedSolomonBytes decided{};
        decoder->Decode(soft.data(), decided.data());
        EXPECT_EQ(decided, sent) << nWrong << " wrong symbols";
    }
}

TEST(ViterbiDecoder, BurstBeyondTheCodeStaysLocal)
{
    // 40 wrong symbols in a row ruin the bits around them and no others.
    const ReedSolomonBytes sent = RandomBytes(7);
    std::vector<double> soft = EncodedSoft(sent);
    for (int q = 2000; q < 2040; ++q)
        soft[q] = -soft[q];
    auto decoder = std::make_unique<CViterbiDecoder>();
    ReedSolomonBytes decided{};
    decoder->Decode(soft.data(), decided.data());
    // Sixteen symbols carry one byte, so the burst lies in bytes 125 to 127. Four more on either
    // side are exempt: only bytes below 121 or above 131 must match.
    for (int i = 0; i < kRsBlockBytes; ++i)
        if (i < 2000 / 16 - 4 || i > 2040 / 16 + 4)
        {
            EXPECT_EQ(decided[i], sent[i]) << "byte " << i;
        }
    // Without this check the test would also pass if the burst did no harm at all.
    EXPECT_NE(decided, sent);
}
