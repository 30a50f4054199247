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
    for (int i = 0; i < kRsParityBytes; ++i)
    {
        const unsigned char nRoot = RsRoot(i);
        unsigned char nSum = 0;
        for (int n = 0; n < kRsLength; ++n)
            nSum = static_cast<unsigned char>(GfMul(nSum, nRoot) ^ pWord[n]);
        pSyndromes[i] = nSum;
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

    // Chien search over the real positions. Position p counts powers: byte n of the word is
    // the coefficient of x^p with p = 159 - n, and its locator is X = beta^p, beta = alpha^11.
    // A root of Lambda is X^-1.
    std::array<int, kRsMaxErrors> powers{};
    int nRoots = 0;
    for (int p = 0; p < kRsLength && nRoots < nDegree; ++p)
        if (EvaluateAtPower(lambda, nDegree, -kRsRootStep * p) == 0)
            powers[nRoots++] = p;
    if (nRoots != nDegree)
    {
        // Either the missing roots lie among the left-out zeros, or Lambda does not split
        // into distinct roots at all.
        int nVirtual = 0;
        for (int p = kRsLength; p < kRsFullLength; ++p)
            nVirtual += EvaluateAtPower(lambda, nDegree, -kRsRootStep * p) == 0;
        return nVirtual > 0 && nRoots + nVirtual == nDegree ? ERsDecodeStatus::ErrorInVirtualZeros
                                                            : ERsDecodeStatus::RootCountMismatch;
    }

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
