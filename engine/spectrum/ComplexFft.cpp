#include "ComplexFft.h"
#include "ComplexProduct.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace
{

using Complex = std::complex<double>;

// Times -j.
Complex MinusJ(Complex z)
{
    return Complex(z.imag(), -z.real());
}

// The twiddles of a length, shared by every transform of that length while one lives:
// the receivers of one process (the library's own and each decoder's) need the same.
std::shared_ptr<const Complex[]> SharedTwiddles(int nLength)
{
    static std::mutex lock;
    static std::map<int, std::weak_ptr<const Complex[]>> tables;
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<const Complex[]>& known = tables[nLength];
    if (std::shared_ptr<const Complex[]> pShared = known.lock())
        return pShared;
    std::shared_ptr<Complex[]> pTable(new Complex[nLength]);
    for (int k = 0; k < nLength; ++k)
        pTable[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / nLength);
    known = pTable;
    return pTable;
}

} // namespace

CComplexFft::CComplexFft(int nLength)
    : m_nLength(std::max(nLength, 1)), m_pTwiddle(SharedTwiddles(m_nLength)),
      m_pWorkA(MakeZeroedArray<Complex>(m_nLength)), m_pWorkB(MakeZeroedArray<Complex>(m_nLength))
{
    // Fours first, then the other small primes; whatever is left is one direct stage.
    int nRest = m_nLength;
    int nLargest = 1;
    for (const int nFactor : {4, 2, 3, 5})
    {
        while (nRest % nFactor == 0 && m_nFactors < kMaxFactors - 1)
        {
            m_Factors[m_nFactors++] = nFactor;
            nRest /= nFactor;
            nLargest = std::max(nLargest, nFactor);
        }
    }
    if (nRest > 1)
    {
        m_Factors[m_nFactors++] = nRest;
        nLargest = std::max(nLargest, nRest);
    }
    m_pGather = std::make_unique<Complex[]>(nLargest);
}

CComplexFft::~CComplexFft() = default;

void CComplexFft::Transform(const Complex* pIn, Complex* pOut)
{
    if (m_nFactors == 0)
    {
        pOut[0] = pIn[0];
        return;
    }
    const Complex* pFrom = pIn;
    int nSpan = 1; // the length of the transforms already done
    for (int f = 0; f < m_nFactors; ++f)
    {
        // The last stage writes the output; the others alternate between the work arrays,
        // never writing the array they read.
        Complex* pTo = f == m_nFactors - 1 ? pOut : (f % 2 == 0 ? m_pWorkA.get() : m_pWorkB.get());
        if (pTo == pFrom)
        {
            std::copy(pFrom, pFrom + m_nLength, m_pWorkB.get());
            pFrom = m_pWorkB.get();
        }
        Stage(pFrom, pTo, m_Factors[f], nSpan);
        pFrom = pTo;
        nSpan *= m_Factors[f];
    }
}

void CComplexFft::Stage(const Complex* pIn, Complex* pOut, int nRadix, int nSpan) const
{
    // Radices 2 and 4 have loops of their own, free of the general case's branches: they
    // are nearly every stage of the lengths the receiver uses.
    if (nRadix == 4)
    {
        Stage4(pIn, pOut, nSpan);
        return;
    }
    if (nRadix == 2)
    {
        Stage2(pIn, pOut, nSpan);
        return;
    }

    const int nGroups = m_nLength / nRadix;
    // Twiddle step for e^{-j 2 pi k r / (nSpan nRadix)}, in table units.
    const int nStep = m_nLength / (nSpan * nRadix);
    const int nRoot = m_nLength / nRadix; // e^{-j 2 pi / nRadix}, in table units
    // The fifth roots' cosines and sines, for the five-point butterfly.
    const double c1 = m_pTwiddle[nRadix == 5 ? nRoot : 0].real();
    const double c2 = m_pTwiddle[nRadix == 5 ? 2 * nRoot : 0].real();
    const double s1 = m_pTwiddle[nRadix == 5 ? nRoot : 0].imag();
    const double s2 = m_pTwiddle[nRadix == 5 ? 2 * nRoot : 0].imag();
    Complex* v = m_pGather.get();
    for (int q = 0; q < nGroups / nSpan; ++q)
    {
        for (int k = 0; k < nSpan; ++k)
        {
            const int j = q * nSpan + k;
            v[0] = pIn[j];
            for (int r = 1; r < nRadix; ++r)
                v[r] = pIn[j + r * nGroups] * m_pTwiddle[nStep * k * r];
            Complex* pDst = pOut + q * nSpan * nRadix + k;
            if (nRadix == 5)
            {
                // Pairs of opposite roots share a cosine and differ in the sine's sign.
                const Complex a1 = v[1] + v[4], b1 = v[1] - v[4];
                const Complex a2 = v[2] + v[3], b2 = v[2] - v[3];
                const Complex m1 = v[0] + c1 * a1 + c2 * a2;
                const Complex m2 = v[0] + c2 * a1 + c1 * a2;
                // j s (b): the sines are of -2 pi k / 5, already signed.
                const Complex n1 = Complex(0.0, 1.0) * (s1 * b1 + s2 * b2);
                const Complex n2 = Complex(0.0, 1.0) * (s2 * b1 - s1 * b2);
                pDst[0] = v[0] + a1 + a2;
                pDst[nSpan] = m1 + n1;
                pDst[2 * nSpan] = m2 + n2;
                pDst[3 * nSpan] = m2 - n2;
                pDst[4 * nSpan] = m1 - n1;
            }
            else
            {
                // A direct DFT of the radix, its roots taken from the table.
                for (int s = 0; s < nRadix; ++s)
                {
                    Complex sum = v[0];
                    for (int r = 1; r < nRadix; ++r)
                        sum += v[r] * m_pTwiddle[nRoot * ((r * s) % nRadix)];
                    pDst[s * nSpan] = sum;
                }
            }
        }
    }
}

void CComplexFft::Stage2(const Complex* pIn, Complex* pOut, int nSpan) const
{
    const int nGroups = m_nLength / 2;
    const int nStep = m_nLength / (nSpan * 2);
    for (int q = 0; q < nGroups / nSpan; ++q)
    {
        const Complex* pSrc = pIn + q * nSpan;
        Complex* pDst = pOut + q * nSpan * 2;
        for (int k = 0; k < nSpan; ++k)
        {
            const Complex v0 = pSrc[k];
            const Complex v1 = Times(pSrc[k + nGroups], m_pTwiddle[nStep * k]);
            pDst[k] = v0 + v1;
            pDst[k + nSpan] = v0 - v1;
        }
    }
}

void CComplexFft::Stage4(const Complex* pIn, Complex* pOut, int nSpan) const
{
    const int nGroups = m_nLength / 4;
    const int nStep = m_nLength / (nSpan * 4);
    for (int q = 0; q < nGroups / nSpan; ++q)
    {
        const Complex* pSrc = pIn + q * nSpan;
        Complex* pDst = pOut + q * nSpan * 4;
        for (int k = 0; k < nSpan; ++k)
        {
            const Complex v0 = pSrc[k];
            const Complex v1 = Times(pSrc[k + nGroups], m_pTwiddle[nStep * k]);
            const Complex v2 = Times(pSrc[k + 2 * nGroups], m_pTwiddle[nStep * k * 2]);
            const Complex v3 = Times(pSrc[k + 3 * nGroups], m_pTwiddle[nStep * k * 3]);
            const Complex a = v0 + v2, b = v0 - v2;
            const Complex c = v1 + v3, d = MinusJ(v1 - v3);
            pDst[k] = a + c;
            pDst[k + nSpan] = b + d;
            pDst[k + 2 * nSpan] = a - c;
            pDst[k + 3 * nSpan] = b - d;
        }
    }
}
