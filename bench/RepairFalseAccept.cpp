// False accepts of block repair, with and without the gate in front of it. Blocks of random
// data with their CRC go through ideal differential detection of BPSK in white Gaussian
// noise (one complex sample per bit, the decision's reliability the magnitude of its
// decision variable). Every block that comes out with wrong decisions is repaired at level 2
// as the receiver used to (ungated) and as it does now (behind the gate, at the level it
// allows, else not at all); every block the repair accepts that differs from the one sent
// is a false accept, every one that equals it a repair gained.
//
// Actual false accepts are rare, so beside the count the table gives the expected rate per
// attempt: each candidate the repair tested that left a wrong block of even weight 4 or
// more (the CRC catches every odd weight and, in a block this short, every weight 2) is a
// chance of about 2^-15 that it passed, whether or not the repair went on to mend the
// block.
//
// With --detector coherent the blocks go through ideal coherent detection instead (the
// carrier's phase known, each bit the exclusive or of two symbol decisions, reliability the
// smaller of their magnitudes), and the gate reads them as coherent decisions with half the
// allowance, the share each of the receiver's two paths takes; with --detector both the
// differential path's half is shown beside it, from the same noise.
// Usage: bench_repair_false_accept [--detector differential|coherent|both]
//                                  [BLOCKS_PER_POINT [ROW...]]   (default 20000, all rows;
//        rows: noise 0 6 7 8 9 10 11 12)
#include "demod/BlockRepair.h"
#include "demod/Crc16.h"
#include "demod/RepairGate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

class CNoise
{
public:
    explicit CNoise(double dSigma) : m_dSigma(dSigma) {}

    // Two independent Gaussian values of the given deviation (Box-Muller).
    void Pair(double* pX, double* pY)
    {
        const uint64_t nBits = m_Engine();
        const double dU1 = (static_cast<double>(nBits >> 32) + 1.0) / 4294967296.0;
        const double dU2 = static_cast<double>(nBits & 0xFFFFFFFFu) / 4294967296.0;
        const double dRadius = m_dSigma * std::sqrt(-2.0 * std::log(dU1));
        const double dAngle = 2.0 * std::numbers::pi * dU2;
        *pX = dRadius * std::cos(dAngle);
        *pY = dRadius * std::sin(dAngle);
    }
    unsigned char Byte() { return static_cast<unsigned char>(m_Engine()); }

private:
    std::mt19937_64 m_Engine{20261217};
    double m_dSigma;
};

// Sends one block of random data at the given amplitude (0: noise alone); returns the number of
// wrong decisions and fills the decided bytes and each decision's reliability.
int SendBlock(CNoise& noise, double dAmplitude, unsigned char* pSent, unsigned char* pReceived,
              double* pReliability, bool bCoherent)
{
    for (int n = 0; n < kRepairBlockBytes - 2; ++n)
        pSent[n] = noise.Byte();
    const uint16_t nCrc = Crc16CcittFalse(pSent, kRepairBlockBytes - 2);
    pSent[kRepairBlockBytes - 2] = static_cast<unsigned char>(nCrc >> 8);
    pSent[kRepairBlockBytes - 1] = static_cast<unsigned char>(nCrc & 0xFF);
    std::memset(pReceived, 0, kRepairBlockBytes);

    // The sent phase is +1 or -1; a 1 bit reverses it. The previous sample starts as the
    // last bit before the block, received with its own noise.
    double dSign = 1.0;
    double dPrevI, dPrevQ;
    noise.Pair(&dPrevI, &dPrevQ);
    dPrevI += dSign * dAmplitude;
    int nWrong = 0;
    for (int nBit = 0; nBit < kRepairBlockBits; ++nBit)
    {
        const int nSent = (pSent[nBit / 8] >> (7 - nBit % 8)) & 1;
        if (nSent)
            dSign = -dSign;
        double dI, dQ;
        noise.Pair(&dI, &dQ);
        dI += dSign * dAmplitude;
        const double dDot = dI * dPrevI + dQ * dPrevQ;
        // Coherent: the phase known, the symbols' real parts decide.
        const int nDecided = bCoherent ? ((dI < 0.0) != (dPrevI < 0.0) ? 1 : 0) : dDot < 0.0;
        pReceived[nBit / 8] |= static_cast<unsigned char>(nDecided << (7 - nBit % 8));
        pReliability[nBit] =
            bCoherent ? std::min(std::fabs(dI), std::fabs(dPrevI)) : std::fabs(dDot);
        nWrong += nDecided != nSent;
        dPrevI = dI;
        dPrevQ = dQ;
    }
    return nWrong;
}

struct SPoint
{
    long nFailing = 0;
    long nUngatedRight = 0, nUngatedFalse = 0;
    long nAttempts = 0, nPairAttempts = 0, nGatedRight = 0, nGatedFalse = 0, nBeyondReach = 0;
    double dRiskyCandidates = 0.0, dUngatedRiskyCandidates = 0.0;
};

// The candidates a repair among the nCount weakest decisions tested (the first nTried in
// its order) that could have passed
// the CRC: those leaving an even number of wrong bits, 4 or more (the CRC always sees an
// odd number and, in a block this short, 2). Each passes at about 2^-15.
int RiskyCandidates(const unsigned char* pSent, const unsigned char* pReceived,
                    const double* pReliability, int nWrong, int nTried, int nCount = kRepairWeakest)
{
    int nWeakest[kRepairWeakest];
    FindWeakest(pReliability, nWeakest);
    int nIsWrong[kRepairWeakest];
    for (int k = 0; k < kRepairWeakest; ++k)
    {
        const int nByte = nWeakest[k] / 8, nMask = 0x80 >> (nWeakest[k] % 8);
        nIsWrong[k] = ((pSent[nByte] ^ pReceived[nByte]) & nMask) != 0;
    }
    auto risky = [&](int nFlips, int nFlippedWrong)
    {
        const int nLeft = nWrong + nFlips - 2 * nFlippedWrong;
        return nLeft >= 4 && nLeft % 2 == 0 ? 1 : 0;
    };
    int nRisky = 0, nOrder = 0;
    for (int k = 0; k < nCount && nOrder < nTried; ++k, ++nOrder)
        nRisky += risky(1, nIsWrong[k]);
    for (int i = 0; i < nCount; ++i)
        for (int j = i + 1; j < nCount && nOrder < nTried; ++j, ++nOrder)
            nRisky += risky(2, nIsWrong[i] + nIsWrong[j]);
    return nRisky;
}

// nBlocks blocks at dEbN0Db (noise alone when bNoiseOnly), the noise of unit bit energy.
SPoint Measure(long nBlocks, double dEbN0Db, bool bNoiseOnly, const SRepairGate& gate)
{
    const bool bCoherent = gate.kind == EDecisionKind::Coherent;
    CNoise noise(std::sqrt(0.5 / std::pow(10.0, dEbN0Db / 10.0)));
    std::vector<unsigned char> sent(kRepairBlockBytes), received(kRepairBlockBytes),
        repaired(kRepairBlockBytes);
    std::vector<double> reliability(kRepairBlockBits);
    SPoint point;
    for (long n = 0; n < nBlocks; ++n)
    {
        const int nWrong = SendBlock(noise, bNoiseOnly ? 0.0 : 1.0, sent.data(), received.data(),
                                     reliability.data(), bCoherent);
        if (Crc16CcittFalse(received.data(), kRepairBlockBytes) == 0)
            continue; // right, or wrong but passing the CRC: no repair is asked for
        ++point.nFailing;

        repaired = received;
        int nTried = 0;
        if (RepairBlock(repaired.data(), reliability.data(), kRepairLevelPairs, &nTried) > 0)
            ++(repaired == sent ? point.nUngatedRight : point.nUngatedFalse);
        point.dUngatedRiskyCandidates +=
            RiskyCandidates(sent.data(), received.data(), reliability.data(), nWrong, nTried);

        repaired = received;
        const SRepairPlan plan = PlanRepair(reliability.data(), WrongBitParity(received.data()),
                                            kRepairLevelPairs, gate);
        if (plan.nLevel == kRepairLevelOff)
            continue;
        ++point.nAttempts;
        point.nPairAttempts += plan.nLevel == kRepairLevelPairs;
        const int nFlips =
            RepairBlock(repaired.data(), reliability.data(), plan.nLevel, &nTried, plan.nWeakest);
        point.dRiskyCandidates += RiskyCandidates(sent.data(), received.data(), reliability.data(),
                                                  nWrong, nTried, plan.nWeakest);
        if (nFlips > 0 && repaired == sent)
            ++point.nGatedRight;
        else
        {
            ++point.nBeyondReach;
            point.nGatedFalse += nFlips > 0;
        }
    }
    return point;
}

} // namespace

int main(int argc, char** argv)
{
    // The gates to measure: the differential one alone with the whole allowance, or the
    // two paths of the coherent detector with half each.
    std::vector<std::pair<const char*, SRepairGate>> gates = {
        {"differential", {EDecisionKind::Differential, kRepairFalseAcceptLimit}}};
    if (argc > 2 && std::string(argv[1]) == "--detector")
    {
        const std::string name = argv[2];
        const SRepairGate coherent{EDecisionKind::Coherent, kRepairFalseAcceptLimit / 2.0};
        const SRepairGate differential{EDecisionKind::Differential, kRepairFalseAcceptLimit / 2.0};
        if (name == "coherent")
            gates = {{"coherent", coherent}};
        else if (name == "both")
            gates = {{"differential (half)", differential}, {"coherent (half)", coherent}};
        else if (name != "differential")
            gates.clear();
        argc -= 2;
        argv += 2;
    }
    const long nBlocks = argc > 1 ? std::atol(argv[1]) : 20000;
    if (nBlocks < 1 || gates.empty())
    {
        std::fprintf(stderr, "usage: bench_repair_false_accept [--detector "
                             "differential|coherent|both] [BLOCKS_PER_POINT [ROW...]]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [pGateName, gate] : gates)
    {
        std::printf("%ld blocks per point, repair level 2, ideal %s detection.\n", nBlocks,
                    gate.kind == EDecisionKind::Coherent ? "coherent" : "differential");
        std::printf("Ungated: the repair as it was; gated: behind the %s gate (limit %.1e per "
                    "attempt).\n\n",
                    pGateName, gate.dLimit);
        std::printf("Eb/N0    failing | ungated: right  false  expected | gated: attempts (pairs)  "
                    "right  false  not mended  expected false/attempt | gain kept\n");
        struct SRow
        {
            const char* pName;
            double dEbN0Db;
            bool bNoiseOnly;
        };
        const SRow rows[] = {
            {"noise", 10.0, true},  {" 0 dB", 0.0, false},  {" 6 dB", 6.0, false},
            {" 7 dB", 7.0, false},  {" 8 dB", 8.0, false},  {" 9 dB", 9.0, false},
            {"10 dB", 10.0, false}, {"11 dB", 11.0, false}, {"12 dB", 12.0, false}};
        // Further arguments pick rows by name (noise, 0, 6, ... 12); none: all of them.
        for (const SRow& row : rows)
        {
            bool bWanted = argc <= 2;
            for (int n = 2; n < argc; ++n)
                bWanted |= (std::string(argv[n]) == "noise" && row.bNoiseOnly) ||
                           (!row.bNoiseOnly && std::atof(argv[n]) == row.dEbN0Db &&
                            std::string(argv[n]) != "noise");
            if (!bWanted)
                continue;
            const SPoint p = Measure(nBlocks, row.dEbN0Db, row.bNoiseOnly, gate);
            const double dExpected = p.nAttempts ? p.dRiskyCandidates / 32768.0 / p.nAttempts : 0.0;
            const double dUngatedExpected = p.dUngatedRiskyCandidates / 32768.0 / p.nFailing;
            char kept[16] = "-";
            if (p.nUngatedRight > 0)
                std::snprintf(kept, sizeof(kept), "%.0f %%",
                              100.0 * p.nGatedRight / p.nUngatedRight);
            std::printf(
                "%s  %8ld | %13ld %6ld  %8.1e | %15ld (%5ld) %6ld %6ld %11ld %18.2e     | %s\n",
                row.pName, p.nFailing, p.nUngatedRight, p.nUngatedFalse, dUngatedExpected,
                p.nAttempts, p.nPairAttempts, p.nGatedRight, p.nGatedFalse, p.nBeyondReach,
                dExpected, kept);
        }
        std::printf("\n");
    }
    std::printf("(%.1f s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
