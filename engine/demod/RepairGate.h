// The gate in front of block repair: repair is tried only where the block's own quality
// makes a false accept improbable, and only on as many of its weakest decisions as keep
// it so.
//
// A repair can go wrong only when the block's wrong decisions are not all among the
// candidates it tries; then each candidate leaving an even number of wrong bits, 4 or
// more, passes the CRC by chance, about 2^-15 (the CRC always sees an odd number and, in a
// block this short, 2). The failed CRC itself tells the parity of the wrong decisions
// (its polynomial has the factor x + 1): with an odd number only single flips can pass or
// mend, and only on 3 or more wrong decisions can they pass wrongly; with an even number
// only pairs, wrongly on 4 or more, on 2 not both among the candidates, or on a pair
// tried before the right one that shares no decision with it. How likely each is follows
// from the block's signal to noise: from the decision variables' first two moments the
// gate estimates the noise and turns each decision's reliability into the chance that it
// is wrong. The fewer candidates, the smaller the risk: the gate takes the most of the
// kRepairWeakest weakest decisions whose risk stays within kRepairFalseAcceptLimit.
#pragma once

#include "BlockRepair.h"

constexpr double kRepairFalseAcceptLimit = 1e-6; // per block whose repair is attempted
// The noise estimate is scaled by this on purpose: a gate that trusts the block too much
// lets through exactly the blocks it exists to stop.
constexpr double kNoiseMargin = 1.0;

// Where a block's decisions come from, which decides how their reliabilities turn into
// chances of being wrong and how wrong decisions group:
// - Differential: each bit compared with the previous one, reliability |Re(z_k conj z_k-1)|.
// - Coherent: each bit the exclusive or of two symbols decided against the tracked carrier,
//   reliability min(|y_k|, |y_k-1|) of their real parts. A wrong symbol makes two
//   adjacent wrong bits of that same reliability, so wrong bits come in pairs.
enum class EDecisionKind
{
    Differential,
    Coherent,
};

struct SRepairGate
{
    EDecisionKind kind = EDecisionKind::Differential;
    // The most false-accept risk one repair may take. Where two paths repair the same
    // block each takes half, so that the block's risk stays within kRepairFalseAcceptLimit.
    double dLimit = kRepairFalseAcceptLimit;
};

// 1 when a block that failed its CRC holds an odd number of wrong bits, else 0: the parity
// of the remainder its CRC leaves.
int WrongBitParity(const unsigned char* pBlock);

// How to repair a block: the level (0: not at all) and among how many of the weakest
// decisions.
struct SRepairPlan
{
    int nLevel = kRepairLevelOff;
    int nWeakest = 0;
};

// The chance that repairing this block at nLevel among its nWeakest least reliable
// decisions accepts a wrong block. pReliability: kRepairBlockBits decision magnitudes in
// order of reception; nParity: WrongBitParity.
double RepairFalseAcceptRisk(const double* pReliability, int nParity, int nLevel,
                             int nWeakest = kRepairWeakest,
                             EDecisionKind kind = EDecisionKind::Differential);

// The repair up to nLevel within the limit: single flips for an odd number of wrong
// decisions, pairs (at level 2) for an even one, among the most weakest decisions whose
// risk allows; no repair where none does.
SRepairPlan PlanRepair(const double* pReliability, int nParity, int nLevel,
                       const SRepairGate& gate = {});

// RepairBlock behind the gate, as planned: 0 with the block unchanged when no repair is
// safe.
int RepairBlockIfSafe(unsigned char* pBlock, const double* pReliability, int nLevel,
                      int* pCandidates = nullptr, const SRepairGate& gate = {});
