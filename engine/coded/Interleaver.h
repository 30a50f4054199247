// The 80 x 65 interleaver: row 0 carries the sync vector, rows 1 .. 79 the code symbols
// row by row and three fill zeros at the end; the frame is sent column by column, so
// channel symbol t is row t mod 80 of column t / 80.
#pragma once

#include "CodedFrameFormat.h"

// The channel symbol that carries code symbol q (0 .. 5131).
constexpr int CodeSymbolPosition(int q)
{
    return kInterleaverRows * (q % kInterleaverColumns) + 1 + q / kInterleaverColumns;
}

// The channel symbol that carries sync bit j (0 .. 64).
constexpr int SyncSymbolPosition(int j)
{
    return kSyncSpacing * j;
}

// 5132 code symbols to the 5200 channel symbols, with the sync vector and the fill zeros.
void Interleave(const unsigned char* pCodeSymbols, unsigned char* pChannelSymbols);

// The soft values of the 5132 code symbols, picked from the 5200 of a frame.
void Deinterleave(const double* pChannelValues, double* pCodeValues);
