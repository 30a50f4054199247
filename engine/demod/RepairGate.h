// The gate in front of block repair: repair is tried only where the block's own quality
// makes a false accept improbable.
//
// A repair can go wrong only when the block's wrong decisions are not all among the
// candidates it tries (more than two of them, or one outside the kRepairWeakest weakest);
// then each candidate passes the CRC by chance, about 2^-16 each. How likely that is
// follows from the block's signal to noise: from the decision variables' first two
// moments the gate estimates the noise, turns each decision's reliability into the
// probability that it is wrong, and from those the probability that the wrong decisions
// are beyond the repair's reach, given that there is at least one. Repair is tried only
// when that probability times the candidates' chance stays below kRepairFalseAcceptLimit;
// where pairs are too risky, single flips may still be safe.
// The noise is overestimated by kNoiseMargin on purpose: a gate that trusts the block too
// much lets through exactly the blocks it exists to stop.
#pragma once

#include "BlockRepair.h"

constexpr double kRepairFalseAcceptLimit = 1e-6; // per attempted repair
// Pairs go wrong more easily than the model tells (two wrong decisions, one outside the
// candidates, and 21 of the pairs can pass): they get a tenth of it.
constexpr double kPairsFalseAcceptLimit = 3e-7;
constexpr double kNoiseMargin = 1.0;

// The chance that repairing this block at nLevel accepts a wrong block. pReliability:
// kRepairBlockBits decision magnitudes in order of reception.
double RepairFalseAcceptRisk(const double* pReliability, int nLevel);

// The highest level up to nLevel whose risk stays within the limit: 2, 1, or 0 (none).
int SafeRepairLevel(const double* pReliability, int nLevel);

// RepairBlock behind the gate, at the safe level: 0 with the block unchanged when no level
// is safe.
int RepairBlockIfSafe(unsigned char* pBlock, const double* pReliability, int nLevel,
                      int* pCandidates = nullptr);
