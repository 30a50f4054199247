#include "RepairGate.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kCandidateChance = 1.0 / 65536.0;
constexpr double kLlrSlope = 3.6;

// Adds one decision with the given chance of being wrong to the chances of exactly 0, 1
// and 2 wrong decisions.
void AddDecision(double* pCount, double dWrong)
{
    pCount[2] = pCount[2] * (1.0 - dWrong) + pCount[1] * dWrong;
    pCount[1] = pCount[1] * (1.0 - dWrong) + pCount[0] * dWrong;
    pCount[0] *= 1.0 - dWrong;
}

} // namespace

double RepairFalseAcceptRisk(const double* pReliability, int nLevel)
{
    if (nLevel < kRepairLevelSingles)
        return 0.0;

    // Moments of the decision variable d = S s + noise, s = +-1: at the signal to noise
    // where repair matters, E|d| is S and the variance is S N + N^2 / 2 for a noise
    // variable of N (the product of two noisy samples).
    double dSum = 0.0, dSquares = 0.0;
    for (int n = 0; n < kRepairBlockBits; ++n)
    {
        dSum += pReliability[n];
        dSquares += pReliability[n] * pReliability[n];
    }
    const double dSignal = dSum / kRepairBlockBits;
    const double dVariance = dSquares / kRepairBlockBits - dSignal * dSignal;
    if (dSignal <= 0.0 || dVariance <= 0.0)
        return 1.0;
    const double dNoise = kNoiseMargin * (std::sqrt(dSignal * dSignal + 2.0 * dVariance) - dSignal);

    // Each decision's chance of being wrong, from its log-likelihood ratio k |d| / N. For
    // differential detection k is 4 near d = 0 and falls slowly with |d| (3.3 at |d| = S/2,
    // measured); kLlrSlope stays below it. The candidates are the kRepairWeakest least
    // reliable decisions.
    double dWeakest[kRepairWeakest] = {};
    double dAll[3] = {1.0, 0.0, 0.0}; // chance of exactly 0, 1, 2 wrong decisions in all
    for (int n = 0; n < kRepairBlockBits; ++n)
    {
        const double dWrong = 1.0 / (1.0 + std::exp(kLlrSlope * pReliability[n] / dNoise));
        AddDecision(dAll, dWrong);
        int nMin = 0;
        for (int i = 1; i < kRepairWeakest; ++i)
            if (dWeakest[i] < dWeakest[nMin])
                nMin = i;
        if (dWrong > dWeakest[nMin])
            dWeakest[nMin] = dWrong;
    }
    double dIn[3] = {1.0, 0.0, 0.0}; // the same among the candidates
    for (double dWrong : dWeakest)
        AddDecision(dIn, dWrong);
    // Outside the candidates: what the whole leaves when the candidates are taken out.
    const double dOut0 = dAll[0] / dIn[0];

    // A false accept needs a wrong block of even weight 4 or more once the candidate's
    // flips are made: odd weights fail the CRC (its factor x + 1), and so do all weights
    // of 2 within a block this short. Single flips get there only from 3 or more wrong
    // decisions; pairs from 2 wrong decisions as well, unless both are candidates (then
    // flipping them is the repair).
    const double dAnyWrong = 1.0 - dAll[0];
    if (dAnyWrong <= 0.0)
        return 0.0;
    const double dThreeOrMore = std::max(0.0, 1.0 - dAll[0] - dAll[1] - dAll[2]);
    double dRisk = dThreeOrMore * kRepairWeakest;
    if (nLevel >= kRepairLevelPairs)
    {
        const double dTwoNotBothCandidates = std::max(0.0, dAll[2] - dOut0 * dIn[2]);
        dRisk = dThreeOrMore * kRepairMaxCandidates +
                dTwoNotBothCandidates * (kRepairMaxCandidates - kRepairWeakest);
    }
    return dRisk / dAnyWrong * kCandidateChance;
}

int SafeRepairLevel(const double* pReliability, int nLevel)
{
    // Pairs are riskier than single flips (a second wrong decision outside the candidates
    // is enough): where they are not safe, single flips may still be.
    if (nLevel >= kRepairLevelPairs &&
        RepairFalseAcceptRisk(pReliability, kRepairLevelPairs) <= kPairsFalseAcceptLimit)
        return kRepairLevelPairs;
    if (nLevel >= kRepairLevelSingles &&
        RepairFalseAcceptRisk(pReliability, kRepairLevelSingles) <= kRepairFalseAcceptLimit)
        return kRepairLevelSingles;
    return kRepairLevelOff;
}

int RepairBlockIfSafe(unsigned char* pBlock, const double* pReliability, int nLevel,
                      int* pCandidates)
{
    return RepairBlock(pBlock, pReliability, SafeRepairLevel(pReliability, nLevel), pCandidates);
}
