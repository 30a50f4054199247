// A complex discrete Fourier transform of any fixed length, fast for lengths made of small
// factors (2, 3, 4, 5): X[m] = sum_k x[k] e^{-j 2 pi m k / N}, no scaling. Stockham
// stages, so the output comes in natural order without a reordering pass; any factor
// other than those is done as a direct DFT of its own size.
//
// The twiddle table and the work arrays are allocated at construction; Transform
// allocates nothing.
#pragma once

#include "spectrum/ZeroedArray.h"

#include <complex>
#include <memory>

class CComplexFft
{
public:
    // nLength >= 1.
    explicit CComplexFft(int nLength);
    ~CComplexFft();
    CComplexFft(const CComplexFft&) = delete;
    CComplexFft& operator=(const CComplexFft&) = delete;

    int Length() const { return m_nLength; }

    // Transforms Length() values from pIn into pOut (which may be the same array).
    void Transform(const std::complex<double>* pIn, std::complex<double>* pOut);

private:
    static constexpr int kMaxFactors = 32;

    void Stage(const std::complex<double>* pIn, std::complex<double>* pOut, int nRadix,
               int nSpan) const;
    void Stage2(const std::complex<double>* pIn, std::complex<double>* pOut, int nSpan) const;
    void Stage4(const std::complex<double>* pIn, std::complex<double>* pOut, int nSpan) const;

    int m_nLength = 0;
    int m_nFactors = 0;
    int m_Factors[kMaxFactors] = {};
    // e^{-j 2 pi k / N}, k < N: shared with every other transform of the same length.
    std::shared_ptr<const std::complex<double>[]> m_pTwiddle;
    ZeroedArray<std::complex<double>> m_pWorkA;
    ZeroedArray<std::complex<double>> m_pWorkB;
    std::unique_ptr<std::complex<double>[]> m_pGather; // one butterfly's inputs
};
