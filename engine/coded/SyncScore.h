// How well 65 soft values, taken 80 symbols apart, match the sync vector: their
// correlation with it (1 counting +1, 0 counting -1) after scaling and clipping, divided
// by the sum of their magnitudes. 1 is a perfect match, 0 no resemblance, -1 the sync
// vector inverted. Bounded and independent of the signal level, so one threshold serves
// at every level; the clipping keeps a single huge value from deciding it.
#pragma once

#include "CodedFrameFormat.h"

// pValues: the soft values at the 65 sync positions, in order.
double SyncScore(const double* pValues);
// The same score when the median of their SoftMagnitude is already known.
double SyncScore(const double* pValues, double dMedianMagnitude);

// True when the score of pValues falls short of dThreshold by far more than rounding could
// move it, found without dividing: the values clipped at kSoftClip times the median and
// summed as the score sums them give, in exact arithmetic, the same ratio. False when it
// may not fall short (or the median is not positive): then only the score itself tells.
bool SyncScoreFallsShort(const double* pValues, double dMedianMagnitude, double dThreshold);

// The lowest score taken as a frame start. Measured at symbol level (bench_coded_sensitivity):
// a true sync scores below it about once in 400 frames at Es/N0 1.0 dB and once in 20000
// at 1.7 dB, the decoding threshold; noise alone reaches it about once in a million
// positions (one decode attempt in some 40 minutes), random data at 1.7 dB about half as
// often and clean random data not in 20 million.
constexpr double kSyncThreshold = 0.70;
