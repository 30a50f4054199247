/*
 * Checks the two position maps, for sync and code symbols, and that Interleave and Deinterleave
 * agree with them. The frame is 65 columns of 80 cells, sent column by column, with a sync symbol
 * on top of each column and the code symbols filled in by rows below.
 */
#include "coded/Interleaver.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Interleaver, EveryChannelSymbolHasOneSource)
{
    std::vector<int> uses(kCodedFrameSymbols, 0);
    for (int j = 0; j < kSyncLength; ++j)
        ++uses[SyncSymbolPosition(j)];
    for (int q = 0; q < kConvSymbols; ++q)
        ++uses[CodeSymbolPosition(q)];
    std::vector<int> unused;
    for (int t = 0; t < kCodedFrameSymbols; ++t)
    {
        // 65 sync and 5132 code symbols leave three of the 5200 cells over; a count of 2 would
        // mean one symbol overwrites another.
        EXPECT_LE(uses[t], 1) << "symbol " << t;
        if (uses[t] == 0)
            unused.push_back(t);
    }
    // The fill cells: the last three of row 79, sent last in their columns.
    EXPECT_EQ(unused, (std::vector<int>{5039, 5119, 5199}));
}

TEST(Interleaver, SendsByColumns)
{
    // The frame opens with sync[0], c[0], c[65], c[130], ...; the next column opens with
    // sync[1], c[1], c[66], ...
    EXPECT_EQ(SyncSymbolPosition(0), 0);
    EXPECT_EQ(CodeSymbolPosition(0), 1);
    EXPECT_EQ(CodeSymbolPosition(65), 2);
    EXPECT_EQ(CodeSymbolPosition(5070), 79);
    EXPECT_EQ(SyncSymbolPosition(1), 80);
    EXPECT_EQ(CodeSymbolPosition(1), 81);
    EXPECT_EQ(CodeSymbolPosition(66), 82);
    // 5131 = 65 * 78 + 61, so the last code symbol falls in column 61 of the bottom row, and
    // columns 62 to 64 have none there.
    EXPECT_EQ(CodeSymbolPosition(5131), 80 * 61 + 79);
}

TEST(Interleaver, DeinterleavePicksWhatInterleavePlaced)
{
    unsigned char code[kConvSymbols];
    for (int q = 0; q < kConvSymbols; ++q)
        code[q] = static_cast<unsigned char>((q * 7 + q / 13) & 1);
    unsigned char channel[kCodedFrameSymbols];
    Interleave(code, channel);
    for (int j = 0; j < kSyncLength; ++j)
        EXPECT_EQ(channel[SyncSymbolPosition(j)], kSyncVector[j]);
    for (int t : {5039, 5119, 5199})
        EXPECT_EQ(channel[t], 0);

    double soft[kCodedFrameSymbols];
    // The added 1 keeps the value at position 0 from being zero, so its sign still carries the
    // bit.
    for (int t = 0; t < kCodedFrameSymbols; ++t)
        soft[t] = channel[t] ? 1.0 + t : -1.0 - t; // each value tells its position
    double picked[kConvSymbols];
    Deinterleave(soft, picked);
    for (int q = 0; q < kConvSymbols; ++q)
    {
        const int t = CodeSymbolPosition(q);
        ASSERT_EQ(picked[q], code[q] ? 1.0 + t : -1.0 - t) << "code symbol " << q;
    }
}
