// The published test vectors, stage by stage.
#include "CodedTestSupport.h"
#include "Crc32.h"
#include "coded/ConvolutionalEncoder.h"
#include "coded/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codedtest;

// Pins the sync vector, the scrambler sequence and each encoding stage to fixed published strings.
// A payload goes through ReedSolomonBlock, then Scramble, which rewrites the block in place, then
// ConvolutionalEncode. EncodeCodedFrame starts again from the payload, and its symbols go on to
// PackCodedFrame. The stages are compared in that order, so the first mismatch shows which one
// broke.
TEST(CodedFrameVectors, SyncVectorAndScramblerSequence)
{
    EXPECT_EQ(Bits(kSyncVector.data(), kSyncVector.size()),
              "11111110000111011110010110010010000001000100110001011101011011000");
    EXPECT_EQ(Hex(kScramblerSequence.data(), 32),
              "ff480ec09a0d70bc8e2c93ada7b746ce5a977dcc32a2bf3e0a10f18894cdeab1");
}

TEST(Crc32Reference, GivesTheCheckValueOfTheDigits)
{
    const char* pDigits = "123456789";
    // strlen leaves out the terminating null, so nine bytes are summed. The frame test relies on
    // this function for its last comparison.
    EXPECT_EQ(Crc32(reinterpret_cast<const unsigned char*>(pDigits), std::strlen(pDigits)),
              0xcbf43926u);
}

TEST(CodedFrameVectors, EveryStageOfThePublishedFrames)
{
    struct SCase
    {
        const char* pName;
        CodedPayload payload;
        const char* pScrambled; // S[0..31]; empty: the scrambler sequence itself
        const char* pCode;      // c[0..31]
        const char* pFirst;     // channel symbols 0..31
        const char* pLast;      // channel symbols 5168..5199
        const char* pPacked;    // packed bytes 0..15
        uint32_t nCrc;          // CRC-32 of the 650 packed bytes
    };
    const SCase cases[] = {
        {"ramp", RampPayload(), "ff490cc39e0876bb862599a6abba48c14a866fdf26b7a9291209eb9388d0f4ae",
         "10001100000110100100100011001110", "11100011100100101111110100011100",
         "11111100111111101111100111111010", "e392fd1cdc8b6edfd64cb028b857fabd", 0x1f8ba48bu},
        {"zeros", ZeroPayload(), "", "10001100000110100100100011001101",
         "11001001101011010100101110011001", "00100100001001010011111111001010",
         "c9ad4b995e5dd73371a7b7ce9ac53089", 0x30bea24bu},
        {"text", TextPayload(), "ab2067b3ba64039cfa44f68dc4d822ab3eb71bbe53cfda1e7e7582fcb4bb8fd2",
         "10110100010110101100101000010100", "11110110000011011110000111010000",
         "00110101111111010100101000001010", "f60de1d0f7d4b77ba68d83673785a221", 0xb8fcf3d6u},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.pName);
        auto block = ReedSolomonBlock(test.payload);
        // The sequence is XORed on: the ramp's bytes 00 01 02 03 turn ff 48 0e c0 into ff 49 0c
        // c3.
        Scramble(block.data(), kRsBlockBytes);
        EXPECT_EQ(Hex(block.data(), 32), *test.pScrambled ? std::string(test.pScrambled)
                                                          : Hex(kScramblerSequence.data(), 32));
        unsigned char code[kConvSymbols];
        ConvolutionalEncode(block.data(), code);
        EXPECT_EQ(Bits(code, 32), test.pCode);

        const CodedFrameSymbols symbols = EncodeCodedFrame(test.payload);
        EXPECT_EQ(Bits(symbols.data(), 32), test.pFirst);
        // The window starts at 5200 - 32 = 5168. Its last symbol, 5199, is a fill cell, so each
        // pLast ends in 0.
        EXPECT_EQ(Bits(symbols.data() + kCodedFrameSymbols - 32, 32), test.pLast);
        const PackedCodedFrame packed = PackCodedFrame(symbols);
        // Symbols are packed first symbol highest: the ramp's opening 11100011 gives e3.
        EXPECT_EQ(Hex(packed.data(), 16), test.pPacked);
        // The strings above reach only the ends of the frame; the CRC covers all 650 bytes and so
        // catches a change in the middle.
        EXPECT_EQ(Crc32(packed.data(), packed.size()), test.nCrc);
    }
}

TEST(CodedFrameVectors, ZeroPayloadScramblesToTheSequence)
{
    auto block = ReedSolomonBlock(ZeroPayload());
    // The code is linear, so zero data has zero parity and the whole block is zero before
    // scrambling.
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](unsigned char x) { return x == 0; }));
    Scramble(block.data(), kRsBlockBytes);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), kScramblerSequence.begin()));
}
