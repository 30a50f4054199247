/*
 * Checks the Reed-Solomon generator, encoder and decoder, first against published values and then
 * on random codewords. A word is 128 data bytes followed by 32 parity bytes, and two such words
 * are interleaved byte by byte in a block. The decoder tests build a valid word, damage it with
 * AddByteErrors and compare the result with a copy taken earlier. Each random test seeds its own
 * engine, so a failure repeats on the next run.
 */
#include "CodedTestSupport.h"
#include "coded/CodewordLayout.h"
#include "coded/ReedSolomonDecoder.h"
#include "coded/ReedSolomonEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace codedtest;

namespace
{

using Word = std::array<unsigned char, kRsLength>;

Word RandomCodeword(std::mt19937& engine)
{
    Word word{};
    for (int n = 0; n < kRsDataBytes; ++n)
        word[n] = static_cast<unsigned char>(engine());
    // The parity goes straight behind the data it was computed from, which makes the word a valid
    // codeword.
    RsParity(word.data(), kRsDataBytes, word.data() + kRsDataBytes);
    return word;
}

bool AllZero(const unsigned char* p, int n)
{
    return std::all_of(p, p + n, [](unsigned char x) { return x == 0; });
}

} // namespace

TEST(ReedSolomonGenerator, HasThePublishedCoefficients)
{
    EXPECT_EQ(Hex(kRsGenerator.data(), kRsGenerator.size()),
              "015b7f56101e0deb61a5082a3656ab207120ab56362a08a561eb0d1e10567f5b01");
    // The same, x^31 .. x^16, as logarithms.
    const int logs[] = {249, 59, 66, 4, 43, 126, 251, 97, 30, 3, 213, 50, 66, 170, 5, 24};
    // Index 0 holds the leading 1 of x^32, hence i + 1. The coefficients read the same in both
    // directions, so these sixteen also fix the lower half.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(GfLog(kRsGenerator[i + 1]), logs[i]) << "x^" << 31 - i;
}

TEST(ReedSolomonEncoder, GivesThePublishedParity)
{
    struct SCase
    {
        const char* pName;
        CodedPayload payload;
        const char* pParity[2];
    };
    const SCase cases[] = {
        {"ramp",
         RampPayload(),
         {"9e4d28b2f31fe0900eac99ce00f341e7bc3b417963dc3ccf89c7c4a7c37d32dc",
          "43984cf164a000e747e4b843ba113a349a5d59c1de5e859661a8afa8d18aee02"}},
        {"zeros",
         ZeroPayload(),
         {"0000000000000000000000000000000000000000000000000000000000000000",
          "0000000000000000000000000000000000000000000000000000000000000000"}},
        {"text",
         TextPayload(),
         {"8c321387b494623f8bada10a71fab6953faea97e13fd66f6397de98d96315e3b",
          "1965dfbafcfaa060a5e7e3d5e5cb8c6c0229bf9de07c7ff96a7c904b7192ccf4"}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.pName);
        const auto block = ReedSolomonBlock(test.payload);
        EXPECT_TRUE(std::equal(test.payload.begin(), test.payload.end(), block.begin()));
        for (int j = 0; j < kRsCodewords; ++j)
        {
            Word word;
            GatherCodeword(block.data(), j, word.data());
            for (int n = 0; n < kRsDataBytes; ++n)
                EXPECT_EQ(word[n], test.payload[2 * n + j]);
            EXPECT_EQ(Hex(word.data() + kRsDataBytes, kRsParityBytes), test.pParity[j]);
            unsigned char syndromes[kRsParityBytes];
            RsSyndromes(word.data(), syndromes);
            EXPECT_TRUE(AllZero(syndromes, kRsParityBytes)) << "codeword " << j;
        }
    }
    // Parity starts after the 256 payload bytes and is interleaved in the same way: 9e from
    // codeword 0, 43 from codeword 1, then 4d and 98.
    EXPECT_EQ(Hex(ReedSolomonBlock(RampPayload()).data() + 256, 16),
              "9e434d98284cb2f1f3641fa0e00090e7");
}

TEST(ReedSolomonEncoder, EveryCodewordHasZeroSyndromes)
{
    std::mt19937 engine(11);
    for (int n = 0; n < 50; ++n)
    {
        const Word word = RandomCodeword(engine);
        unsigned char syndromes[kRsParityBytes];
        RsSyndromes(word.data(), syndromes);
        ASSERT_TRUE(AllZero(syndromes, kRsParityBytes));
        // A single changed byte anywhere leaves every syndrome non-zero.
        Word changed = word;
        // With one wrong byte each syndrome is the error value times a power of alpha, and such a
        // product cannot be zero.
        changed[engine() % kRsLength] ^= 0x40;
        RsSyndromes(changed.data(), syndromes);
        EXPECT_TRUE(std::none_of(syndromes, syndromes + kRsParityBytes,
                                 [](unsigned char x) { return x == 0; }));
    }
}

TEST(ReedSolomonDecoder, CorrectsUpToSixteenBytesAndCountsThem)
{
    std::mt19937 engine(21);
    // 32 parity bytes can correct 16 unknown errors. The loop starts at 0, so an undamaged word
    // must also come back Ok.
    for (int nErrors = 0; nErrors <= kRsMaxErrors; ++nErrors)
        for (int nTrial = 0; nTrial < 20; ++nTrial)
        {
            SCOPED_TRACE(std::to_string(nErrors) + " errors, trial " + std::to_string(nTrial));
            const Word sent = RandomCodeword(engine);
            Word received = sent;
            AddByteErrors(received.data(), nErrors, engine);
            // Starting at -1 shows up a decoder that leaves the count unwritten, even when the
            // right count is 0.
            int nCorrected = -1;
            ASSERT_EQ(RsDecode(received.data(), &nCorrected), ERsDecodeStatus::Ok);
            // AddByteErrors changes distinct positions by non-zero amounts, so exactly nErrors
            // bytes differ and the count must match.
            EXPECT_EQ(nCorrected, nErrors);
            EXPECT_EQ(received, sent);
        }
}

TEST(ReedSolomonDecoder, NeverAcceptsSeventeenOrMoreWrongBytes)
{
    std::mt19937 engine(31);
    std::map<ERsDecodeStatus, int> reasons;
    // The counts run from one past the capacity to 160, where every byte of the word is wrong.
    for (int nErrors : {17, 18, 20, 24, 40, 160})
        for (int nTrial = 0; nTrial < 200; ++nTrial)
        {
            const Word sent = RandomCodeword(engine);
            Word received = sent;
            AddByteErrors(received.data(), nErrors, engine);
            // The comparison below is with the damaged word, not the sent one: a failed decode
            // must not leave a partial correction behind.
            const Word before = received;
            int nCorrected = -1;
            const ERsDecodeStatus status = RsDecode(received.data(), &nCorrected);
            ++reasons[status];
            // At 17 errors another codeword within 16 bytes is possible in principle, but
            // so unlikely that an Ok here means a decoder fault.
            ASSERT_NE(status, ERsDecodeStatus::Ok) << nErrors << " errors";
            EXPECT_EQ(received, before) << "a failed word is left as it came";
            EXPECT_EQ(nCorrected, 0);
        }
    // Beyond the capacity the locator's degree usually exceeds 16; when it does not, it
    // lacks roots.
    EXPECT_GT(reasons[ERsDecodeStatus::TooManyErrors], 0);
    // Indexing the map gives 0 for a reason that never came up, so the check fails cleanly in that
    // case.
    EXPECT_GT(reasons[ERsDecodeStatus::RootCountMismatch], 0);
}

TEST(ReedSolomonDecoder, RefusesAnErrorAmongTheLeftOutZeros)
{
    // A codeword of the full-length code with non-zero bytes among the 95 positions the
    // shortened code leaves out: its last 160 bytes look like a shortened codeword with
    // errors exactly there, which the decoder must refuse.
    std::mt19937 engine(41);
    // The largest pair, 13 virtual and 3 real errors, makes 16 in all, still within the capacity.
    // The refusal must therefore come from where the errors lie, not from how many there are.
    for (int nVirtual : {1, 2, 5, 13})
        for (int nReal : {0, 3})
        {
            SCOPED_TRACE(std::to_string(nVirtual) + " virtual, " + std::to_string(nReal) +
                         " real errors");
            unsigned char full[kRsFullLength] = {};
            // A position may be drawn twice, so nVirtual is an upper limit. Each write is
            // non-zero, so at least one non-zero byte remains.
            for (int i = 0; i < nVirtual; ++i)
                full[engine() % kRsShortening] = static_cast<unsigned char>(1 + engine() % 255);
            for (int i = kRsShortening; i < kRsFullLength - kRsParityBytes; ++i)
                full[i] = static_cast<unsigned char>(engine());
            // The parity is taken over all 223 leading bytes, not the usual 128, so it depends on
            // the bytes that are about to be cut off.
            RsParity(full, kRsFullLength - kRsParityBytes, full + kRsFullLength - kRsParityBytes);
            ASSERT_TRUE(std::any_of(full, full + kRsShortening, [](unsigned char x) { return x; }));

            Word received;
            // Dropping the first 95 of 255 bytes leaves the 160 that the decoder takes; it treats
            // the dropped ones as zeros.
            std::copy(full + kRsShortening, full + kRsFullLength, received.begin());
            AddByteErrors(received.data(), nReal, engine);
            const Word before = received;
            int nCorrected = -1;
            const ERsDecodeStatus status = RsDecode(received.data(), &nCorrected);
            EXPECT_EQ(status, ERsDecodeStatus::ErrorInVirtualZeros);
            EXPECT_EQ(received, before);
        }
}
