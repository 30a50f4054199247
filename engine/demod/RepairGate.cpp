#include "RepairGate.h"

#include "Crc16.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace
{

// A candidate of the right parity passes the CRC at about this chance.
constexpr double kCandidateChance = 1.0 / 32768.0;
constexpr double kLlrSlope = 3.6;

// A wrong symbol of the coherent path that would flip a candidate: its odds and the
// ranks of its two bits among the candidates (kRepairWeakest: not one).
struct SCandidateSymbol
{
    double dOdds = 0.0;
    int nLow = kRepairWeakest;
    int nHigh = kRepairWeakest;
};
constexpr int kMaxCandidateSymbols = 2 * kRepairWeakest;

// What the gate knows of a block's wrong decisions.
struct SWrongModel
{
    // Chances of exactly 0, 1, 2 and 3 wrong decisions, and of 4 or more.
    double dCount[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    // Odds of being wrong of the candidates, weakest first, and the sum of the odds and
    // of their squares over all other decisions.
    double dCandidateOdds[kRepairWeakest] = {};
    double dOtherOdds = 0.0;
    double dOtherSquares = 0.0;
    bool bValid = false;
    bool bPairs = false; // wrong decisions come as adjacent pairs (AddPair)
    // With pairs: the wrong symbols that touch candidates; dOtherOdds sums the others.
    SCandidateSymbol symbols[kMaxCandidateSymbols];
    int nSymbols = 0;

    // A wrong symbol of the coherent path: two wrong bits at once.
    void AddPair(double dWrong)
    {
        const double dRight = 1.0 - dWrong;
        dCount[4] += (dCount[2] + dCount[3]) * dWrong;
        dCount[3] = dCount[3] * dRight + dCount[1] * dWrong;
        dCount[2] = dCount[2] * dRight + dCount[0] * dWrong;
        dCount[1] *= dRight;
        dCount[0] *= dRight;
    }

    void Add(double dWrong)
    {
        const double dRight = 1.0 - dWrong;
        dCount[4] += dCount[3] * dWrong;
        for (int k = 3; k > 0; --k)
            dCount[k] = dCount[k] * dRight + dCount[k - 1] * dWrong;
        dCount[0] *= dRight;
    }
};

double Odds(double dChance)
{
    return dChance < 1.0 ? dChance / (1.0 - dChance) : 1e12;
}

// The coherent path's decisions: bit n is the exclusive or of symbols n-1 and n, with
// r_n = min(|y_n-1|, |y_n|); y = a + x, x Gaussian of variance v. At the signal to noise
// where repair matters r is a plus the smaller of two noise values, whose mean is
// -sqrt(v / pi) and variance v (1 - 1 / pi). A symbol's magnitude is at least the larger
// reliability of the two bits it enters, and its wrong chance 1 / (1 + exp(2 a |y| / v))
// at most that of this bound; a wrong symbol makes both its bits wrong, one event.
constexpr double kCoherentLlrFraction = 0.9; // stays below the exact 2 a / v

SWrongModel ModelCoherentDecisions(const double* pReliability)
{
    SWrongModel model;
    double dSum = 0.0, dSquares = 0.0;
    for (int n = 0; n < kRepairBlockBits; ++n)
    {
        dSum += pReliability[n];
        dSquares += pReliability[n] * pReliability[n];
    }
    const double dMean = dSum / kRepairBlockBits;
    const double dVariance = dSquares / kRepairBlockBits - dMean * dMean;
    if (dMean <= 0.0 || dVariance <= 0.0)
        return model;
    const double dNoise = kNoiseMargin * dVariance / (1.0 - 1.0 / std::numbers::pi);
    const double dAmplitude = dMean + std::sqrt(dNoise / std::numbers::pi);
    const double dSlope = kCoherentLlrFraction * 2.0 * dAmplitude / dNoise;

    int nWeakest[kRepairWeakest];
    FindWeakest(pReliability, nWeakest);
    auto rank = [&nWeakest](int n)
    {
        const int* pAt = std::find(nWeakest, nWeakest + kRepairWeakest, n);
        return static_cast<int>(pAt - nWeakest); // kRepairWeakest: not a candidate
    };
    // Symbol k enters bits k and k + 1 of the block; the symbol before its first bit and
    // that of its last bit enter one bit each.
    for (int k = -1; k < kRepairBlockBits; ++k)
    {
        const bool bFirst = k >= 0;
        const bool bSecond = k + 1 < kRepairBlockBits;
        const double dMagnitude =
            std::max(bFirst ? pReliability[k] : 0.0, bSecond ? pReliability[k + 1] : 0.0);
        const double dWrong = 1.0 / (1.0 + std::exp(dSlope * dMagnitude));
        if (!bFirst || !bSecond)
        {
            model.Add(dWrong);
            continue;
        }
        model.AddPair(dWrong);
        const int nRankA = rank(k);
        const int nRankB = rank(k + 1);
        if ((nRankA < kRepairWeakest || nRankB < kRepairWeakest) &&
            model.nSymbols < kMaxCandidateSymbols)
        {
            SCandidateSymbol& symbol = model.symbols[model.nSymbols++];
            symbol.dOdds = Odds(dWrong);
            symbol.nLow = std::min(nRankA, nRankB);
            symbol.nHigh = std::max(nRankA, nRankB);
        }
        else
            model.dOtherOdds += Odds(dWrong);
    }
    model.bValid = true;
    model.bPairs = true;
    return model;
}

SWrongModel ModelWrongDecisions(const double* pReliability)
{
    SWrongModel model;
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
        return model;
    const double dNoise = kNoiseMargin * (std::sqrt(dSignal * dSignal + 2.0 * dVariance) - dSignal);

    int nWeakest[kRepairWeakest];
    FindWeakest(pReliability, nWeakest);
    // Each decision's chance of being wrong, from its log-likelihood ratio k |d| / N. For
    // differential detection k is 4 near d = 0 and falls slowly with |d| (3.3 at |d| = S/2,
    // measured); kLlrSlope stays below it.
    for (int n = 0; n < kRepairBlockBits; ++n)
    {
        const double dWrong = 1.0 / (1.0 + std::exp(kLlrSlope * pReliability[n] / dNoise));
        model.Add(dWrong);
        const int* pAt = std::find(nWeakest, nWeakest + kRepairWeakest, n);
        if (pAt != nWeakest + kRepairWeakest)
            model.dCandidateOdds[pAt - nWeakest] = Odds(dWrong);
        else
        {
            model.dOtherOdds += Odds(dWrong);
            model.dOtherSquares += Odds(dWrong) * Odds(dWrong);
        }
    }
    model.bValid = true;
    return model;
}

// The pairs among nWeakest candidates the repair tries before (i, j), i < j, that share no
// candidate with it: it tries (0, 1), (0, 2) .. (0, nWeakest - 1), (1, 2) and so on.
int DisjointPairsBefore(int i, int j, int nWeakest)
{
    int nCount = 0;
    for (int a = 0; a < nWeakest; ++a)
        for (int b = a + 1; b < nWeakest; ++b)
        {
            if (a == i && b == j)
                return nCount;
            nCount += a != i && a != j && b != i && b != j;
        }
    return nCount;
}

double Risk(const SWrongModel& model, int nParity, int nLevel, int nWeakest)
{
    if (nLevel < kRepairLevelSingles || nWeakest < 1)
        return 0.0;
    if (!model.bValid)
        return 1.0;
    const double* d = model.dCount;
    if (nParity)
    {
        // Pairs keep the parity and never pass; a single flip leaves 2 wrong bits, which
        // the CRC always sees, unless there were 3 or more.
        const double dOdd = d[1] + d[3] + d[4];
        if (dOdd <= 0.0)
            return 1.0;
        return std::min(1.0, (d[3] + d[4]) / dOdd * nWeakest * kCandidateChance);
    }
    // Single flips never pass, nor mend.
    if (nLevel < kRepairLevelPairs || nWeakest < 2)
        return 0.0;
    const double dEven = d[2] + d[4];
    if (dEven <= 0.0)
        return 1.0;
    // Two wrong decisions, nothing else: odds over the chance of none. Mended when both
    // are among the candidates (then every pair tried before theirs that shares neither is
    // a chance), beyond reach otherwise.
    double dIn = 0.0, dOut = model.dOtherOdds, dOutSquares = model.dOtherSquares;
    for (int i = nWeakest; i < kRepairWeakest; ++i)
    {
        dOut += model.dCandidateOdds[i];
        dOutSquares += model.dCandidateOdds[i] * model.dCandidateOdds[i];
    }
    double dTriedBefore = 0.0;
    for (int i = 0; i < nWeakest; ++i)
    {
        dIn += model.dCandidateOdds[i];
        for (int j = i + 1; j < nWeakest; ++j)
            dTriedBefore += d[0] * model.dCandidateOdds[i] * model.dCandidateOdds[j] *
                            DisjointPairsBefore(i, j, nWeakest);
    }
    const int nPairs = nWeakest * (nWeakest - 1) / 2;
    if (model.bPairs)
    {
        // One wrong symbol: mended when both its bits are among the candidates (then every
        // pair tried before theirs that shares neither is a chance), beyond reach otherwise.
        double dBeyond = model.dOtherOdds;
        double dPairsBefore = 0.0;
        for (int s = 0; s < model.nSymbols; ++s)
        {
            const SCandidateSymbol& symbol = model.symbols[s];
            if (symbol.nHigh >= nWeakest)
                dBeyond += symbol.dOdds;
            else
                dPairsBefore +=
                    d[0] * symbol.dOdds * DisjointPairsBefore(symbol.nLow, symbol.nHigh, nWeakest);
        }
        const double dRisky = (d[4] + std::min(d[0] * dBeyond, d[2])) * nPairs + dPairsBefore;
        return std::min(1.0, dRisky / dEven * kCandidateChance);
    }
    const double dTwoBeyond = d[0] * (dIn * dOut + 0.5 * (dOut * dOut - dOutSquares));
    const double dRisky = (d[4] + std::min(dTwoBeyond, d[2])) * nPairs + dTriedBefore;
    return std::min(1.0, dRisky / dEven * kCandidateChance);
}

} // namespace

int WrongBitParity(const unsigned char* pBlock)
{
    return std::popcount(static_cast<unsigned>(Crc16CcittFalse(pBlock, kRepairBlockBytes))) & 1;
}

double RepairFalseAcceptRisk(const double* pReliability, int nParity, int nLevel, int nWeakest,
                             EDecisionKind kind)
{
    const SWrongModel model = kind == EDecisionKind::Coherent ? ModelCoherentDecisions(pReliability)
                                                              : ModelWrongDecisions(pReliability);
    return Risk(model, nParity, nLevel, nWeakest);
}

SRepairPlan PlanRepair(const double* pReliability, int nParity, int nLevel, const SRepairGate& gate)
{
    SRepairPlan plan;
    // With an odd number of wrong decisions only single flips can mend, with an even one
    // only pairs.
    const int nUseful = nParity ? kRepairLevelSingles : kRepairLevelPairs;
    if (nLevel < nUseful)
        return plan;
    const SWrongModel model = gate.kind == EDecisionKind::Coherent
                                  ? ModelCoherentDecisions(pReliability)
                                  : ModelWrongDecisions(pReliability);
    for (int nWeakest = kRepairWeakest; nWeakest >= nUseful; --nWeakest)
        if (Risk(model, nParity, nUseful, nWeakest) <= gate.dLimit)
        {
            plan.nLevel = nUseful;
            plan.nWeakest = nWeakest;
            break;
        }
    return plan;
}

int RepairBlockIfSafe(unsigned char* pBlock, const double* pReliability, int nLevel,
                      int* pCandidates, const SRepairGate& gate)
{
    const SRepairPlan plan = PlanRepair(pReliability, WrongBitParity(pBlock), nLevel, gate);
    if (pCandidates)
        *pCandidates = 0;
    return plan.nLevel ? RepairBlock(pBlock, pReliability, plan.nLevel, pCandidates, plan.nWeakest)
                       : 0;
}
