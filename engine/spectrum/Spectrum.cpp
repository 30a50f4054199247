#include "Spectrum.h"

#include "CarrierTemplate.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr int kPoints = CSpectrum::kBlockSamples / 2; // complex FFT length
constexpr int kTwiddlePairs = 768;

// 0.9 of full scale; only positive excursions count.
constexpr double kOverloadLevel = 29491.2;

// Log mode: bels above a floor, so that silence lands just below 0.
constexpr double kPowerFloor = 7036.445;
constexpr double kLogOffset = 3.8473533;
// Linear mode: the fourth root of the power scaled so a full-scale sine gives about 10.
constexpr double kLinearScale = 0.0034527286914848806;

// Truncates towards zero; a scale so large that the value leaves the int range
// saturates instead of making the conversion undefined.
int ToDisplay(double dValue)
{
    if (dValue >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dValue <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (dValue != dValue)
        return 0;
    return static_cast<int>(dValue);
}

template <typename T> std::unique_ptr<T[]> Allocate(int nCount)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[nCount]());
}

} // namespace

CSpectrum::CSpectrum()
{
    m_pTwiddle = Allocate<double>(2 * kTwiddlePairs);
    m_pWindow = Allocate<double>(kBlockSamples);
    m_pAverage = Allocate<double>(kBins);
    m_pWork = Allocate<double>(2 * kPoints);
    m_pBitReverse = Allocate<int>(kPoints);
    m_pCorrelation = Allocate<double>(kAfcTableLength);
    if (!m_pTwiddle || !m_pWindow || !m_pAverage || !m_pWork || !m_pBitReverse || !m_pCorrelation)
    {
        // Half an analyser is no analyser: IsReady() reports the failure.
        m_pTwiddle.reset();
        m_pWindow.reset();
        m_pAverage.reset();
        m_pWork.reset();
        m_pBitReverse.reset();
        m_pCorrelation.reset();
        return;
    }
    m_dNewWeight = 1.0 / m_nAverage;
    m_dKeepWeight = 1.0 - m_dNewWeight;
    BuildTables();
    Clear();
}

CSpectrum::~CSpectrum() = default;

void CSpectrum::BuildTables()
{
    const double dTwoPi = 8.0 * std::atan(1.0);

    for (int m = 0; m < kTwiddlePairs; ++m)
    {
        const double dAngle = dTwoPi * m / 1024.0;
        m_pTwiddle[2 * m] = std::cos(dAngle);
        m_pTwiddle[2 * m + 1] = std::sin(dAngle);
    }

    // Period 1023, so both end weights are 0; the factor is 1/1023.
    for (int i = 0; i < kBlockSamples; ++i)
        m_pWindow[i] = 0.5 - 0.5 * std::cos(dTwoPi * i * 0.0009775171065493646);

    for (int n = 0; n < kPoints; ++n)
    {
        int nReversed = 0;
        for (int bit = 0; bit < 9; ++bit)
            nReversed |= ((n >> bit) & 1) << (8 - bit);
        m_pBitReverse[n] = nReversed;
    }
}

void CSpectrum::SetParams(int nCount, double dFullScale, int nRefDb)
{
    if (nRefDb == 0)
    {
        m_bLogMode = 0;
        m_dRefLevel = 0.0;
    }
    else
    {
        m_bLogMode = 1;
        m_dRefLevel = (nRefDb >= 10 && nRefDb <= 99) ? nRefDb * 0.1 : 0.0;
    }

    m_nAverage = nCount > 0 ? nCount : 1;
    m_dNewWeight = 1.0 / m_nAverage;
    m_dKeepWeight = 1.0 - m_dNewWeight;

    // Compared as passed, so a count of 0 or less clears every time it is given.
    if (nCount != m_nPrevCount || m_bLogMode != m_bPrevMode)
        Clear();
    m_bPrevMode = m_bLogMode;
    m_nPrevCount = m_nAverage;

    // The reference stays below 10 bels, so the divisor is never 0.
    m_dScale = dFullScale * 10.0 / (10.0 - m_dRefLevel) * 0.1;
}

void CSpectrum::Clear()
{
    if (!IsReady())
        return;
    for (int k = 0; k < kBins; ++k)
        m_pAverage[k] = 0.0;
}

void CSpectrum::AnalyseBlock(const double* pSamples)
{
    if (!IsReady())
        return;

    // Window the samples straight into bit-reversed order, taking them in pairs as
    // the real and imaginary parts of a 512-point complex sequence.
    double* pWork = m_pWork.get();
    const double* pWindow = m_pWindow.get();
    bool bOverload = false;
    for (int n = 0; n < kPoints; ++n)
    {
        const double dEven = pSamples[2 * n];
        const double dOdd = pSamples[2 * n + 1];
        bOverload = bOverload || dEven > kOverloadLevel || dOdd > kOverloadLevel;
        const int r = 2 * m_pBitReverse[n];
        pWork[r] = pWindow[2 * n] * dEven;
        pWork[r + 1] = pWindow[2 * n + 1] * dOdd;
    }
    m_bOverload = bOverload ? 1 : 0;

    Transform();

    // Real split step: Z[k] and Z[512-k] of the complex transform give the even and
    // odd samples' spectra E and O, and bins k and 512-k of the real transform are
    // E + W^k O and the conjugate of E - W^k O. Only their powers are needed, so
    // they go straight into the average.
    const double* pTwiddle = m_pTwiddle.get();
    double* pAverage = m_pAverage.get();
    for (int k = 1; k < kPoints / 2; ++k)
    {
        const int m = kPoints - k;
        const double a = pWork[2 * k], b = pWork[2 * k + 1];
        const double c = pWork[2 * m], d = pWork[2 * m + 1];
        const double dEvenRe = 0.5 * (a + c), dEvenIm = 0.5 * (b - d);
        const double dOddRe = 0.5 * (b + d), dOddIm = 0.5 * (c - a);
        const double dCos = pTwiddle[2 * k], dSin = pTwiddle[2 * k + 1];
        const double dRotRe = dOddRe * dCos + dOddIm * dSin;
        const double dRotIm = dOddIm * dCos - dOddRe * dSin;

        const double dLowRe = dEvenRe + dRotRe, dLowIm = dEvenIm + dRotIm;
        const double dHighRe = dEvenRe - dRotRe, dHighIm = dEvenIm - dRotIm;
        Accumulate(pAverage[k], dLowRe * dLowRe + dLowIm * dLowIm);
        Accumulate(pAverage[m], dHighRe * dHighRe + dHighIm * dHighIm);
    }
    // Bin 256 is not taken from the transform; the display shows it like its neighbour.
    pAverage[kPoints / 2] = pAverage[kPoints / 2 - 1];
}

// Radix-2 decimation in time over bit-reversed input, with pairs of radix-2 stages
// merged into radix-4 butterflies (sub-blocks in order 0, 2, 1, 3): four radix-4
// stages take the block size from 1 to 256, one radix-2 stage from 256 to 512.
// Forward transform, W = exp(-2*pi*i/N), no normalisation.
void CSpectrum::Transform()
{
    double* z = m_pWork.get();
    const double* pTwiddle = m_pTwiddle.get();

    for (int nLen = 1; nLen < kPoints / 2; nLen *= 4)
    {
        const int nStep = 256 / nLen; // W_{4 nLen}^j is entry j * nStep of the table
        for (int j = 0; j < nLen; ++j)
        {
            const double c1 = pTwiddle[2 * j * nStep], s1 = pTwiddle[2 * j * nStep + 1];
            const double c2 = pTwiddle[4 * j * nStep], s2 = pTwiddle[4 * j * nStep + 1];
            const double c3 = pTwiddle[6 * j * nStep], s3 = pTwiddle[6 * j * nStep + 1];
            for (int nBase = j; nBase < kPoints; nBase += 4 * nLen)
            {
                double* p0 = z + 2 * nBase;
                double* p1 = p0 + 2 * nLen; // holds the residue-2 sub-transform
                double* p2 = p1 + 2 * nLen; // residue 1
                double* p3 = p2 + 2 * nLen; // residue 3

                const double dBRe = p1[0] * c2 + p1[1] * s2, dBIm = p1[1] * c2 - p1[0] * s2;
                const double dCRe = p2[0] * c1 + p2[1] * s1, dCIm = p2[1] * c1 - p2[0] * s1;
                const double dDRe = p3[0] * c3 + p3[1] * s3, dDIm = p3[1] * c3 - p3[0] * s3;

                const double t0Re = p0[0] + dBRe, t0Im = p0[1] + dBIm;
                const double t1Re = p0[0] - dBRe, t1Im = p0[1] - dBIm;
                const double t2Re = dCRe + dDRe, t2Im = dCIm + dDIm;
                const double t3Re = dCRe - dDRe, t3Im = dCIm - dDIm;

                p0[0] = t0Re + t2Re;
                p0[1] = t0Im + t2Im;
                p2[0] = t0Re - t2Re;
                p2[1] = t0Im - t2Im;
                p1[0] = t1Re + t3Im; // t1 - i t3
                p1[1] = t1Im - t3Re;
                p3[0] = t1Re - t3Im; // t1 + i t3
                p3[1] = t1Im + t3Re;
            }
        }
    }

    const int nHalf = kPoints / 2;
    for (int j = 0; j < nHalf; ++j)
    {
        const double dCos = pTwiddle[4 * j], dSin = pTwiddle[4 * j + 1]; // W_512^j
        double* p0 = z + 2 * j;
        double* p1 = z + 2 * (j + nHalf);
        const double dRe = p1[0] * dCos + p1[1] * dSin;
        const double dIm = p1[1] * dCos - p1[0] * dSin;
        p1[0] = p0[0] - dRe;
        p1[1] = p0[1] - dIm;
        p0[0] += dRe;
        p0[1] += dIm;
    }
}

void CSpectrum::Accumulate(double& dAverage, double dPower) const
{
    if (m_bLogMode)
    {
        const double v = std::log10(dPower + kPowerFloor) - kLogOffset - m_dRefLevel;
        // A value below the reference counts as 0.
        dAverage =
            v >= 0.0 ? m_dKeepWeight * dAverage + v * m_dNewWeight : m_dKeepWeight * dAverage;
    }
    else
    {
        const double v = std::sqrt(std::sqrt(dPower)) * kLinearScale;
        dAverage = v * m_dNewWeight + m_dKeepWeight * dAverage;
    }
}

int CSpectrum::GetDisplayData(int nFirst, int nLast, int* pOut) const
{
    // Bins below 0 have no place in a bin-indexed array; bins from 512 on are
    // outside the spectrum and read 0.
    for (int k = nFirst < 0 ? 0 : nFirst; k <= nLast; ++k)
        pOut[k] = (k < kBins && IsReady()) ? ToDisplay(m_pAverage[k] * m_dScale) : 0;
    return m_bOverload;
}

int CSpectrum::FindCarrierPeak()
{
    if (!IsReady())
        return -1;
    return SearchCarrier(m_pAverage.get(), m_pCorrelation.get());
}

void CSpectrum::CopyCorrelationTable(double* pOut) const
{
    if (IsReady())
        std::memcpy(pOut, m_pCorrelation.get(), kAfcTableLength * sizeof(double));
    else
        std::memset(pOut, 0, kAfcTableLength * sizeof(double));
}

int CSpectrum::SearchCarrier(const double* pBins, double* pCorr)
{
    const double* pTemplate = CarrierTemplate();

    int nBest = kAfcFirstStartBin;
    double dBest = -1e-100;
    for (int j = kAfcFirstStartBin; j <= kAfcLastStartBin; ++j)
    {
        double dSum = 0.0;
        for (int t = 0; t < kCarrierTemplateLength; ++t)
            dSum += pBins[j + t] * pTemplate[t];
        pCorr[j] = dSum;
        // Strictly greater: of equal matches the lowest start bin wins.
        if (dSum > dBest)
        {
            dBest = dSum;
            nBest = j;
        }
    }

    const auto corr = [pCorr](int j)
    { return (j >= kAfcFirstStartBin && j <= kAfcLastStartBin) ? pCorr[j] : 0.0; };

    // The carrier's fine structure repeats about every six bins: a true match falls
    // off much more three bins away than six bins away.
    const double c = pCorr[nBest];
    const double dNear = 2.0 * c - corr(nBest + 3) - corr(nBest - 3);
    const double dFar = 2.0 * c - corr(nBest + 6) - corr(nBest - 6);
    if (2.3 * dFar < dNear)
        return BeaconFormat::kSampleRate * (nBest + 100) /
               kBlockSamples; // bin nBest + 100, mid-window
    return -1;
}
