// False accepts of block repair. Blocks of random data with their CRC go through ideal
// differential detection of BPSK in white Gaussian noise (one complex sample per bit,
// the decision's reliability the magnitude of its decision variable); only blocks that
// come out with three or more wrong decisions, which no repair can mend, are kept. Each
// is repaired at level 1 and at level 2, and every block the repair accepts that differs
// from the one sent is a false accept.
// Usage: bench_repair_false_accept [FAILING_BLOCKS] [EBN0_DB]   (default 1000000, 8)
#include "demod/BlockRepair.h"
#include "demod/Crc16.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr int kLevels = 2;
constexpr int kMostCounted = 8; // wrong decisions counted one by one up to this many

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

// Sends one block of random data; returns the number of wrong decisions and fills the
// decided bytes and each decision's reliability.
int SendBlock(CNoise& noise, unsigned char* pSent, unsigned char* pReceived, double* pReliability)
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
    dPrevI += dSign;
    int nWrong = 0;
    for (int nBit = 0; nBit < kRepairBlockBits; ++nBit)
    {
        const int nSent = (pSent[nBit / 8] >> (7 - nBit % 8)) & 1;
        if (nSent)
            dSign = -dSign;
        double dI, dQ;
        noise.Pair(&dI, &dQ);
        dI += dSign;
        const double dDot = dI * dPrevI + dQ * dPrevQ;
        const int nDecided = dDot < 0.0 ? 1 : 0;
        pReceived[nBit / 8] |= static_cast<unsigned char>(nDecided << (7 - nBit % 8));
        pReliability[nBit] = std::fabs(dDot);
        nWrong += nDecided != nSent;
        dPrevI = dI;
        dPrevQ = dQ;
    }
    return nWrong;
}

} // namespace

int main(int argc, char** argv)
{
    const long nWanted = argc > 1 ? std::atol(argv[1]) : 1000000;
    const double dEbN0Db = argc > 2 ? std::atof(argv[2]) : 8.0;
    if (nWanted < 1 || dEbN0Db < 0.0 || dEbN0Db > 20.0)
    {
        std::fprintf(stderr, "usage: bench_repair_false_accept [FAILING_BLOCKS] [EBN0_DB]\n");
        return 2;
    }
    // Unit bit energy: noise of N0 / 2 in each of I and Q.
    CNoise noise(std::sqrt(0.5 / std::pow(10.0, dEbN0Db / 10.0)));
    const auto start = std::chrono::steady_clock::now();

    std::vector<unsigned char> sent(kRepairBlockBytes), received(kRepairBlockBytes),
        repaired(kRepairBlockBytes);
    std::vector<double> reliability(kRepairBlockBits);
    long nSent = 0, nFailing = 0;
    long nByWeight[kMostCounted + 1] = {};
    long nByParity[2] = {};
    long nFalse[kLevels][2] = {}; // by level, by parity of the wrong decisions
    long nCandidates[kLevels] = {};
    while (nFailing < nWanted)
    {
        ++nSent;
        const int nWrong = SendBlock(noise, sent.data(), received.data(), reliability.data());
        if (nWrong < 3)
            continue;
        ++nFailing;
        ++nByWeight[nWrong < kMostCounted ? nWrong : kMostCounted];
        ++nByParity[nWrong & 1];
        for (int nLevel = 1; nLevel <= kLevels; ++nLevel)
        {
            repaired = received;
            int nTried = 0;
            const int nFlips = RepairBlock(repaired.data(), reliability.data(), nLevel, &nTried);
            nCandidates[nLevel - 1] += nTried;
            if (nFlips > 0 && repaired != sent)
                ++nFalse[nLevel - 1][nWrong & 1];
        }
    }
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%ld failing blocks (three or more wrong decisions) out of %ld sent at %.1f dB "
                "Eb/N0,\nideal differential detection; wrong decisions per failing block:\n",
                nFailing, nSent, dEbN0Db);
    for (int n = 3; n <= kMostCounted; ++n)
        std::printf("  %d%s: %.1f %%", n, n == kMostCounted ? "+" : "",
                    100.0 * nByWeight[n] / nFailing);
    std::printf("\n\nlevel  candidates  false accepts  per block    bound (candidates x 2^-16)\n");
    const int nMaxCandidates[kLevels] = {kRepairWeakest, kRepairMaxCandidates};
    for (int nLevel = 0; nLevel < kLevels; ++nLevel)
    {
        const long nAll = nFalse[nLevel][0] + nFalse[nLevel][1];
        std::printf("  %d    %5.2f avg   %8ld       %.3e    %.3e\n", nLevel + 1,
                    static_cast<double>(nCandidates[nLevel]) / nFailing, nAll,
                    static_cast<double>(nAll) / nFailing, nMaxCandidates[nLevel] / 65536.0);
    }
    // The CRC polynomial has the factor x + 1, so a remainder of odd weight never passes:
    // with an odd number of wrong decisions only single flips can be accepted, with an
    // even number only pairs, each at about 2^-15.
    std::printf("\nBy parity of the wrong decisions (odd: %.1f %% of the blocks):\n",
                100.0 * nByParity[1] / nFailing);
    for (int nLevel = 0; nLevel < kLevels; ++nLevel)
    {
        const int nPairs = nLevel == 0 ? 0 : kRepairMaxCandidates - kRepairWeakest;
        std::printf("  level %d  odd: %.3e (%d x 2^-15 = %.3e)  even: %.3e (%d x 2^-15 = "
                    "%.3e)\n",
                    nLevel + 1, nByParity[1] ? double(nFalse[nLevel][1]) / nByParity[1] : 0.0,
                    kRepairWeakest, kRepairWeakest / 32768.0,
                    nByParity[0] ? double(nFalse[nLevel][0]) / nByParity[0] : 0.0, nPairs,
                    nPairs / 32768.0);
    }
    std::printf("\n(%.1f s)\n", dSeconds);
    return 0;
}
