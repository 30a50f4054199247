#include "ReedSolomonDecoder.h"

#include "GaloisField.h"
#include "ReedSolomonEncoder.h"

#include <algorithm>
#include <array>

namespace
{

// Polynomials over the field, lowest power first. Berlekamp-Massey's intermediate terms
// stay below twice the number of syndromes.
constexpr int kPolySize = 2 * kRsParityBytes + 1;
using Poly = std::array<unsigned char, kPolySize>;

int Degree(const Poly& poly)
{
    for (int i = kPolySize - 1; i > 0; --i)
        if (poly[i] != 0)
            return i;
    return 0;
}

// poly(alpha^nLogX).
unsigned char EvaluateAtPower(const Poly& poly, int nDegree, int nLogX)
{
    unsigned char nSum = 0;
    for (int i = 0; i <= nDegree; ++i)
        if (poly[i] != 0)
            nSum ^= GfPower(GfLog(poly[i]) + nLogX * i);
    return nSum;
}

// The error locator Lambda(x) = prod (1 - X_l x) from the syndromes; *pnLength is the
// length of the shortest register that generates them.
Poly ErrorLocator(const unsigned char* pSyndromes, int* pnLength)
{
    Poly lambda{};
    Poly previous{};
    lambda[0] = 1;
    previous[0] = 1;
    int nLength = 0;
    int nShift = 1;
    unsigned char nPreviousDiscrepancy = 1;
    for (int n = 0; n < kRsParityBytes; ++n)
    {
        unsigned char nDiscrepancy = pSyndromes[n];
        for (int i = 1; i <= nLength; ++i)
            nDiscrepancy ^= GfMul(lambda[i], pSyndromes[n - i]);
        if (nDiscrepancy == 0)
        {
            ++nShift;
            continue;
        }
        const unsigned char nScale = GfDiv(nDiscrepancy, nPreviousDiscrepancy);
        const Poly before = lambda;
        for (int i = 0; i + nShift < kPolySize; ++i)
            lambda[i + nShift] ^= GfMul(nScale, previous[i]);
        if (2 * nLength <= n)
        {
            nLength = n + 1 - nLength;
            previous = before;
            nPreviousDiscrepancy = nDiscrepancy;
            nShift = 1;
        }
        else
            ++nShift;
    }
    *pnLength = nLength;
    return lambda;
}

} // namespace

void RsSyndromes(const unsigned char* pWord, unsigned char* pSyndromes)
{
    // Horner's rule for all 32 roots at once: byte by byte, the syndromes are independent
    // of each other.
    int rootLogs[kRsParityBytes];
    for (int i = 0; i < kRsParityBytes; ++i)
    {
        rootLogs[i] = GfLog(RsRoot(i));
        pSyndromes[i] = 0;
    }
    for (int n = 0; n < kRsLength; ++n)
        for (int i = 0; i < kRsParityBytes; ++i)
        {
            const unsigned char nSum = pSyndromes[i];
            const unsigned char nShifted = nSum ? kGalois.exp[GfLog(nSum) + rootLogs[i]] : 0;
            pSyndromes[i] = static_cast<unsigned char>(nShifted ^ pWord[n]);
        }
}

ERsDecodeStatus RsDecode(unsigned char* pWord, int* pnCorrected)
{
    *pnCorrected = 0;
    unsigned char syndromes[kRsParityBytes];
    RsSyndromes(pWord, syndromes);
    if (std::all_of(syndromes, syndromes + kRsParityBytes, [](unsigned char n) { return n == 0; }))
        return ERsDecodeStatus::Ok;

    int nLength = 0;
    const Poly lambda = ErrorLocator(syndromes, &nLength);
    const int nDegree = Degree(lambda);
    if (nDegree > kRsMaxErrors || nLength > kRsMaxErrors)
        return ERsDecodeStatus::TooManyErrors;

    // Chien search. Byte n of the word is the coefficient of x^p with p = 159 - n, and its
    // locator is X = beta^p, beta = alpha^11; a root of Lambda is X^-1 = alpha^(-11 p).
    // Term i of Lambda(X^-1) is kept as a logarithm that each step of p lowers by 11 i.
    std::array<int, kRsMaxErrors + 1> termLogs{};
    for (int i = 1; i <= nDegree; ++i)
        termLogs[i] = lambda[i] != 0 ? GfLog(lambda[i]) : -1;
    auto isRoot = [&]
    {
        unsigned char nSum = lambda[0];
        for (int i = 1; i <= nDegree; ++i)
            if (termLogs[i] >= 0)
            {
                nSum ^= kGalois.exp[termLogs[i]];
                termLogs[i] -= (kRsRootStep * i) % 255;
                if (termLogs[i] < 0)
                    termLogs[i] += 255;
            }
        return nSum == 0;
    };
    std::array<int, kRsMaxErrors> powers{};
    int nRoots = 0;
    int nVirtualRoots = 0;
    for (int p = 0; p < kRsFullLength; ++p)
    {
        const bool bRoot = isRoot();
        if (p < kRsLength)
        {
            if (bRoot)
                powers[nRoots++] = p;
            if (p == kRsLength - 1 && nRoots == nDegree)
                break; // every root found among the real positions
        }
        else
            nVirtualRoots += bRoot;
    }
    if (nRoots != nDegree)
        return nVirtualRoots > 0 && nRoots + nVirtualRoots == nDegree
                   ? ERsDecodeStatus::ErrorInVirtualZeros
                   : ERsDecodeStatus::RootCountMismatch;

    // Forney: Omega(x) = S(x) Lambda(x) mod x^32, and with the first root b = 112
    // e = X^(1-b) Omega(X^-1) / Lambda'(X^-1).
    Poly omega{};
    for (int i = 0; i < kRsParityBytes; ++i)
        for (int k = 0; k <= std::min(i, nDegree); ++k)
            omega[i] ^= GfMul(syndromes[i - k], lambda[k]);
    Poly derivative{};
    for (int i = 1; i <= nDegree; i += 2)
        derivative[i - 1] = lambda[i];

    unsigned char corrected[kRsLength];
    std::copy(pWord, pWord + kRsLength, corrected);
    for (int l = 0; l < nRoots; ++l)
    {
        const int nLogInverse = -kRsRootStep * powers[l];
        const unsigned char nOmega = EvaluateAtPower(omega, kRsParityBytes - 1, nLogInverse);
        const unsigned char nDerivative = EvaluateAtPower(derivative, nDegree, nLogInverse);
        if (nDerivative == 0)
            return ERsDecodeStatus::RootCountMismatch; // a repeated root
        const unsigned char nValue = GfMul(GfDiv(nOmega, nDerivative),
                                           GfPower(kRsRootStep * powers[l] * (1 - kRsFirstRoot)));
        corrected[kRsLength - 1 - powers[l]] ^= nValue;
    }

    RsSyndromes(corrected, syndromes);
    if (!std::all_of(syndromes, syndromes + kRsParityBytes, [](unsigned char n) { return n == 0; }))
        return ERsDecodeStatus::SyndromesAfterCorrection;
    std::copy(corrected, corrected + kRsLength, pWord);
    *pnCorrected = nRoots;
    return ERsDecodeStatus::Ok;
}
