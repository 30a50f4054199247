// How well 65 soft values, taken 80 symbols apart, match the sync vector: their
// correlation with it (1 counting +1, 0 counting -1) after scaling and clipping, divided
// by the sum of their magnitudes. 1 is a perfect match, 0 no resemblance, -1 the sync
// vector inverted. Bounded and independent of the signal level, so one threshold serves
// at every level; the clipping keeps a single huge value from deciding it.
#pragma once

#include "CodedFrameFormat.h"

// pValues: the soft values at the 65 sync positions, in order.
double SyncScore(const double* pValues);

// The lowest score taken as a frame start. Near the decoding threshold (Es/N0 1.7 dB per
// symbol) a true sync scores below it about once in ten thousand; noise or random data
// reach it about once in a million positions.
constexpr double kSyncThreshold = 0.70;
