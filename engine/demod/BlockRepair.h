// Repair of a block whose CRC failed, from the reliabilities of its bit decisions.
//
// Near the sensitivity limit most failing blocks carry one or two wrong decisions, and
// those are nearly always among the decisions whose decision variable was smallest. So
// the decisions of the kRepairWeakest least reliable bits are flipped, each alone and
// (at level 2) every pair of them, and the first candidate whose CRC holds is taken.
// Each candidate is a chance that a wrong block passes, so no block gets more than
// kRepairMaxCandidates of them, and repair is off unless the host asks. The CRC has the
// factor x + 1 and rejects every odd number of wrong bits: a candidate can pass only if
// it flips as many decisions as there are wrong ones modulo 2, and then at about 2^-15.
// A failing block thus risks at most 8 x 2^-15 at level 1 and 28 x 2^-15 at level 2
// (the pairs, when the wrong decisions are even in number), 36 x 2^-16 averaged over both.
#pragma once

#include "format/BeaconFormat.h"

constexpr int kRepairBlockBytes = BeaconFormat::kBlockBytes;
constexpr int kRepairBlockBits = kRepairBlockBytes * 8;
constexpr int kRepairWeakest = 8;
constexpr int kRepairMaxCandidates = kRepairWeakest + kRepairWeakest * (kRepairWeakest - 1) / 2;
constexpr int kRepairLevelOff = 0;
constexpr int kRepairLevelSingles = 1;
constexpr int kRepairLevelPairs = 2;

// pBlock: the 514 bytes of a block whose CRC failed. pReliability: the magnitude of each
// bit's decision variable in order of reception, kRepairBlockBits values (the first is
// the most significant bit of byte 0). nLevel: 1 flips single decisions, 2 then pairs;
// 0 or less tries nothing. Returns the number of decisions flipped (1 or 2) with the
// block repaired in place, or 0 with the block unchanged. pCandidates, when not null,
// receives how many candidates were tested. nWeakest (1 to kRepairWeakest) narrows the
// flips to that many of the least reliable decisions.
int RepairBlock(unsigned char* pBlock, const double* pReliability, int nLevel,
                int* pCandidates = nullptr, int nWeakest = kRepairWeakest);

// The bit positions of the kRepairWeakest smallest reliabilities into pWeakest, weakest
// first; on equal reliabilities the earlier bit comes first. These are the candidates.
void FindWeakest(const double* pReliability, int* pWeakest);
