// The gate in front of block repair, on blocks received by ideal differential detection:
// noise alone and a weak signal are never repaired, a strong signal's block with a wrong
// decision is; the parity of the wrong decisions comes from the failed CRC, and fewer
// candidates never carry more risk.
#include "demod/RepairGate.h"
#include "demod/Crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

struct SReceived
{
    std::vector<unsigned char> sent = std::vector<unsigned char>(kRepairBlockBytes);
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kRepairBlockBytes);
    std::vector<double> reliability = std::vector<double>(kRepairBlockBits);
    int nWrong = 0;
};

// A block of random data and its CRC, one unit-energy complex sample per bit plus noise of
// the given Eb/N0 (amplitude 0: noise alone), decided differentially.
SReceived Receive(std::mt19937_64& random, double dEbN0Db, double dAmplitude = 1.0)
{
    SReceived r;
    std::normal_distribution<double> noise(0.0, std::sqrt(0.5 / std::pow(10.0, dEbN0Db / 10.0)));
    for (int n = 0; n < kRepairBlockBytes - 2; ++n)
        r.sent[n] = static_cast<unsigned char>(random());
    const uint16_t nCrc = Crc16CcittFalse(r.sent.data(), kRepairBlockBytes - 2);
    r.sent[kRepairBlockBytes - 2] = static_cast<unsigned char>(nCrc >> 8);
    r.sent[kRepairBlockBytes - 1] = static_cast<unsigned char>(nCrc);
    double dSign = 1.0, dPrevI = dAmplitude + noise(random), dPrevQ = noise(random);
    for (int nBit = 0; nBit < kRepairBlockBits; ++nBit)
    {
        const int nSent = (r.sent[nBit / 8] >> (7 - nBit % 8)) & 1;
        if (nSent)
            dSign = -dSign;
        const double dI = dSign * dAmplitude + noise(random), dQ = noise(random);
        const double dDot = dI * dPrevI + dQ * dPrevQ;
        const int nDecided = dDot < 0.0;
        r.bytes[nBit / 8] |= static_cast<unsigned char>(nDecided << (7 - nBit % 8));
        r.reliability[nBit] = std::fabs(dDot);
        r.nWrong += nDecided != nSent;
        dPrevI = dI;
        dPrevQ = dQ;
    }
    return r;
}

// The same block decided coherently, the carrier's phase known: each bit the exclusive or
// of two symbol decisions, its reliability the smaller of their magnitudes.
SReceived ReceiveCoherently(std::mt19937_64& random, double dEbN0Db, double dAmplitude = 1.0)
{
    SReceived r;
    std::normal_distribution<double> noise(0.0, std::sqrt(0.5 / std::pow(10.0, dEbN0Db / 10.0)));
    for (int n = 0; n < kRepairBlockBytes - 2; ++n)
        r.sent[n] = static_cast<unsigned char>(random());
    const uint16_t nCrc = Crc16CcittFalse(r.sent.data(), kRepairBlockBytes - 2);
    r.sent[kRepairBlockBytes - 2] = static_cast<unsigned char>(nCrc >> 8);
    r.sent[kRepairBlockBytes - 1] = static_cast<unsigned char>(nCrc);
    double dSign = 1.0, dPrevious = dAmplitude + noise(random);
    for (int nBit = 0; nBit < kRepairBlockBits; ++nBit)
    {
        const int nSent = (r.sent[nBit / 8] >> (7 - nBit % 8)) & 1;
        if (nSent)
            dSign = -dSign;
        const double dY = dSign * dAmplitude + noise(random);
        const int nDecided = (dY < 0.0) != (dPrevious < 0.0);
        r.bytes[nBit / 8] |= static_cast<unsigned char>(nDecided << (7 - nBit % 8));
        r.reliability[nBit] = std::min(std::fabs(dY), std::fabs(dPrevious));
        r.nWrong += nDecided != nSent;
        dPrevious = dY;
    }
    return r;
}

bool Fails(const SReceived& r)
{
    return Crc16CcittFalse(r.bytes.data(), kRepairBlockBytes) != 0;
}

TEST(RepairGate, NoiseAloneAndWeakSignalsAreNeverRepaired)
{
    std::mt19937_64 random(3);
    struct SCase
    {
        double dEbN0Db, dAmplitude;
    };
    for (const SCase& c : {SCase{10.0, 0.0}, SCase{0.0, 1.0}, SCase{6.0, 1.0}, SCase{8.0, 1.0}})
        for (int n = 0; n < 20; ++n)
        {
            SReceived r = Receive(random, c.dEbN0Db, c.dAmplitude);
            if (!Fails(r))
                continue; // now and then at 8 dB
            const int nParity = WrongBitParity(r.bytes.data());
            EXPECT_EQ(nParity, r.nWrong % 2);
            EXPECT_EQ(PlanRepair(r.reliability.data(), nParity, kRepairLevelPairs).nLevel,
                      kRepairLevelOff)
                << c.dEbN0Db << " dB, amplitude " << c.dAmplitude;
            EXPECT_GT(RepairFalseAcceptRisk(r.reliability.data(), nParity, kRepairLevelPairs),
                      kRepairFalseAcceptLimit);
            const std::vector<unsigned char> before = r.bytes;
            EXPECT_EQ(RepairBlockIfSafe(r.bytes.data(), r.reliability.data(), kRepairLevelPairs),
                      0);
            EXPECT_EQ(r.bytes, before);
        }
}

TEST(RepairGate, AStrongSignalsFailingBlockIsRepaired)
{
    // At 11 dB a failing block nearly always carries one wrong decision or an adjacent
    // pair, among the weakest: the gate allows the repair and it restores the block.
    std::mt19937_64 random(4);
    int nFailing = 0;
    while (nFailing < 5)
    {
        SReceived r = Receive(random, 11.0);
        if (!Fails(r))
            continue;
        ++nFailing;
        const int nParity = WrongBitParity(r.bytes.data());
        EXPECT_EQ(nParity, r.nWrong % 2);
        // Single flips mend an odd number of wrong decisions, pairs an even one.
        const SRepairPlan plan = PlanRepair(r.reliability.data(), nParity, kRepairLevelPairs);
        EXPECT_EQ(plan.nLevel, nParity ? kRepairLevelSingles : kRepairLevelPairs);
        EXPECT_GE(plan.nWeakest, plan.nLevel);
        EXPECT_LE(plan.nWeakest, kRepairWeakest);
        EXPECT_LE(RepairFalseAcceptRisk(r.reliability.data(), nParity, plan.nLevel, plan.nWeakest),
                  kRepairFalseAcceptLimit);
        EXPECT_EQ(PlanRepair(r.reliability.data(), nParity, kRepairLevelSingles).nLevel,
                  nParity ? kRepairLevelSingles : kRepairLevelOff);
        EXPECT_EQ(RepairBlockIfSafe(r.bytes.data(), r.reliability.data(), kRepairLevelPairs),
                  r.nWrong);
        EXPECT_EQ(r.bytes, r.sent);
        // Asked for no repair, the gate adds none.
        EXPECT_EQ(PlanRepair(r.reliability.data(), nParity, kRepairLevelOff).nLevel,
                  kRepairLevelOff);
    }
}

TEST(RepairGate, ThePlanTakesTheMostCandidatesWithinTheLimit)
{
    // At 10 dB the gate narrows some repairs to the weakest few decisions. With an odd
    // number of wrong decisions each single flip is the same chance of a false accept, so
    // the risk grows with the candidates; either way no wider repair is within the limit.
    std::mt19937_64 random(5);
    int nFailing = 0, nNarrowed = 0;
    while (nFailing < 40)
    {
        const SReceived r = Receive(random, 10.0);
        if (!Fails(r))
            continue;
        ++nFailing;
        const int nParity = WrongBitParity(r.bytes.data());
        const SRepairPlan plan = PlanRepair(r.reliability.data(), nParity, kRepairLevelPairs);
        const int nLevel = nParity ? kRepairLevelSingles : kRepairLevelPairs;
        if (nParity)
        {
            const double dOne = RepairFalseAcceptRisk(r.reliability.data(), 1, nLevel, 1);
            for (int nWeakest = 2; nWeakest <= kRepairWeakest; ++nWeakest)
                EXPECT_NEAR(RepairFalseAcceptRisk(r.reliability.data(), 1, nLevel, nWeakest),
                            dOne * nWeakest, dOne * 1e-9);
        }
        const int nFrom = plan.nLevel == kRepairLevelOff ? nLevel : plan.nWeakest + 1;
        for (int nWeakest = nFrom; nWeakest <= kRepairWeakest; ++nWeakest)
            EXPECT_GT(RepairFalseAcceptRisk(r.reliability.data(), nParity, nLevel, nWeakest),
                      kRepairFalseAcceptLimit)
                << nWeakest << " candidates, parity " << nParity;
        if (plan.nLevel == kRepairLevelOff)
            continue;
        EXPECT_EQ(plan.nLevel, nLevel);
        EXPECT_LE(RepairFalseAcceptRisk(r.reliability.data(), nParity, nLevel, plan.nWeakest),
                  kRepairFalseAcceptLimit);
        nNarrowed += plan.nWeakest < kRepairWeakest;
    }
    // The narrowing is not idle here.
    EXPECT_GT(nNarrowed, 0);
}

TEST(RepairGate, CoherentDecisionsAreRepairedAsWrongSymbolsAndNoiseIsRefused)
{
    // A wrong coherent symbol makes two adjacent wrong bits of one reliability. Read as
    // such, a failing block at 10 dB is mostly mended by a pair, and every repair allowed
    // restores it; noise alone and a weak signal are never repaired.
    const SRepairGate gate{EDecisionKind::Coherent, kRepairFalseAcceptLimit / 2.0};
    std::mt19937_64 random(6);
    for (const double dAmplitude : {0.0, 1.0})
        for (int n = 0; n < 20; ++n)
        {
            SReceived r = ReceiveCoherently(random, dAmplitude > 0.0 ? 4.0 : 10.0, dAmplitude);
            ASSERT_TRUE(Fails(r));
            const std::vector<unsigned char> before = r.bytes;
            EXPECT_EQ(RepairBlockIfSafe(r.bytes.data(), r.reliability.data(), kRepairLevelPairs,
                                        nullptr, gate),
                      0);
            EXPECT_EQ(r.bytes, before);
        }

    int nFailing = 0, nMended = 0;
    while (nFailing < 12)
    {
        SReceived r = ReceiveCoherently(random, 10.0);
        if (!Fails(r))
            continue;
        ++nFailing;
        const int nParity = WrongBitParity(r.bytes.data());
        const SRepairPlan plan = PlanRepair(r.reliability.data(), nParity, kRepairLevelPairs, gate);
        if (plan.nLevel == kRepairLevelOff)
            continue;
        EXPECT_EQ(plan.nLevel, kRepairLevelPairs);
        EXPECT_LE(RepairFalseAcceptRisk(r.reliability.data(), nParity, plan.nLevel, plan.nWeakest,
                                        EDecisionKind::Coherent),
                  gate.dLimit);
        EXPECT_EQ(RepairBlockIfSafe(r.bytes.data(), r.reliability.data(), kRepairLevelPairs,
                                    nullptr, gate),
                  2);
        EXPECT_EQ(r.bytes, r.sent);
        ++nMended;
    }
    EXPECT_GE(nMended, nFailing / 2);
}

} // namespace
