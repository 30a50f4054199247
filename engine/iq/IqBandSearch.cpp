/*
 * Turns a stream of complex samples into a periodically renewed estimate of the beacon's offset.
 * Feed gathers a frame and hands it to Transform, which adds its power to the current slot's row;
 * when the slot has its periodograms, Search sums all rows, scores the centres through Score and
 * leaves the answer in m_Last. The constructor fixes the frame plan and the expected shape, which
 * later calls only read. Frame, skip and slot counters persist between calls, so the input may be
 * cut anywhere.
 */
#include "IqBandSearch.h"

#include "lock/SplitPhaseSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double kWidestBinHz = 50.0;
constexpr int kShapeSteps = 16; // points of the density averaged over a bin
constexpr double kShapePeakOverNoise = 4.0;
constexpr int kCoarseStep = 2;

} // namespace

// m_Fft is built from m_nLength, so m_nLength must stay declared before it in the class.
CIqBandSearch::CIqBandSearch(int nRate)
    : m_nRate(nRate), m_nLength(
                          [nRate]
                          {
                              // Doubles the length until a bin is narrow enough: 48000 Hz gives
                              // 1024 and bins of 46.9 Hz, 2.4 MHz gives 65536 and bins of 36.6 Hz.
                              // The division is in whole numbers, so a bin may be a fraction of a
                              // hertz over kWidestBinHz.
                              int n = 64;
                              while (nRate / n > kWidestBinHz)
                                  n *= 2;
                              return n;
                          }()),
      m_Fft(m_nLength)
{
    m_dBinHz = static_cast<double>(m_nRate) / m_nLength;
    // At 2.4 MHz the budget allows 600000 / 65536 = 9.2 periodograms a second, hence 2 in a slot
    // of 0.25 s. At 48000 Hz the input itself is the limit: 46.9 a second, or 11 a slot.
    const double dFramesPerSecond =
        std::min(static_cast<double>(m_nRate) / m_nLength,
                 std::max<double>(kFramesPerSecond, kTransformedPerSecond / m_nLength));
    const int nFramesPerSlot =
        std::max(1, static_cast<int>(std::floor(kSlotSeconds * dFramesPerSecond)));
    m_nSlotHop = nFramesPerSlot;
    // At 2.4 MHz a frame of 65536 starts every 300000 samples and the rest is skipped. The hop is
    // never shorter than a frame, so frames do not overlap and m_nSkip cannot go negative.
    m_nHop = std::max(m_nLength, static_cast<int>(kSlotSeconds * m_nRate / nFramesPerSlot));
    m_nHalfBins = static_cast<int>(kHalfWidthHz / m_dBinHz);

    m_pWindow = std::make_unique<double[]>(static_cast<size_t>(m_nLength));
    for (int n = 0; n < m_nLength; ++n)
        m_pWindow[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / m_nLength);
    m_pFrame = std::make_unique<std::complex<double>[]>(static_cast<size_t>(m_nLength));
    m_pSlots = std::make_unique<double[]>(static_cast<size_t>(kSlots * m_nLength));
    m_pSpectrum = std::make_unique<double[]>(static_cast<size_t>(m_nLength));

    // The density over each bin, as the fourth root the spectrum is compared in.
    const int nShape = 2 * m_nHalfBins + 1;
    m_pShape = std::make_unique<double[]>(static_cast<size_t>(nShape));
    // Over the noise: the fourth root does not keep the shape of a sum, so the expected
    // values are those of a beacon kShapePeakOverNoise times the noise at its peak.
    auto binPower = [this](int j)
    {
        // Averages over the bin's width, at midpoints from j - 15/32 to j + 15/32, because a
        // periodogram's bin gathers power from around its centre too.
        double dPower = 0.0;
        for (int s = 0; s < kShapeSteps; ++s)
            dPower += SplitPhaseDensity((j - 0.5 + (s + 0.5) / kShapeSteps) * m_dBinHz);
        return dPower / kShapeSteps;
    };
    double dPeak = 0.0;
    for (int j = -m_nHalfBins; j <= m_nHalfBins; ++j)
        dPeak = std::max(dPeak, binPower(j));
    double dSum = 0.0, dSumSquares = 0.0;
    for (int j = -m_nHalfBins; j <= m_nHalfBins; ++j)
    {
        // Relative to a noise floor of 1, the values run from 1 where the density is zero to the
        // fourth root of 5, about 1.5, at its peak.
        const double e = std::sqrt(std::sqrt(1.0 + kShapePeakOverNoise * binPower(j) / dPeak));
        m_pShape[j + m_nHalfBins] = e;
        dSum += e;
        dSumSquares += e * e;
    }
    m_dShapeMean = dSum / nShape;
    // A sum of squared deviations, not divided by the count; Score leaves its own undivided too,
    // so the counts cancel.
    m_dShapeVariance = dSumSquares - dSum * dSum / nShape;
    // Has to come after the allocations, since it clears m_pSlots.
    Reset();
}

CIqBandSearch::~CIqBandSearch() = default;

void CIqBandSearch::Reset()
{
    std::fill(m_pSlots.get(), m_pSlots.get() + kSlots * m_nLength, 0.0);
    m_nFill = 0;
    m_nSkip = 0;
    m_nFrames = 0;
    m_nSlot = 0;
    m_nSlotsDone = 0;
    m_Last = SResult{};
}

// If several slots end within one call, each is searched but only the last result remains.
bool CIqBandSearch::Feed(const std::complex<double>* pIn, int nIn)
{
    bool bSearched = false;
    int n = 0;
    while (n < nIn)
    {
        if (m_nSkip > 0)
        {
            const int nTake = std::min(m_nSkip, nIn - n);
            m_nSkip -= nTake;
            n += nTake;
            continue;
        }
        const int nTake = std::min(m_nLength - m_nFill, nIn - n);
        std::copy(pIn + n, pIn + n + nTake, m_pFrame.get() + m_nFill);
        m_nFill += nTake;
        n += nTake;
        if (m_nFill < m_nLength)
            break;
        m_nFill = 0;
        m_nSkip = m_nHop - m_nLength;
        Transform();
        if (++m_nFrames < m_nSlotHop)
            continue;
        m_nFrames = 0;
        m_nSlotsDone = std::min(m_nSlotsDone + 1, kSlots);
        // The search comes before the row moves on, so it includes the slot just ended. The next
        // row, the oldest, is then cleared for reuse. Rows not yet filled add zero, which does no
        // harm: the correlation does not depend on the spectrum's scale.
        Search();
        bSearched = true;
        m_nSlot = (m_nSlot + 1) % kSlots;
        std::fill(m_pSlots.get() + m_nSlot * m_nLength, m_pSlots.get() + (m_nSlot + 1) * m_nLength,
                  0.0);
    }
    return bSearched;
}

void CIqBandSearch::Transform()
{
    for (int n = 0; n < m_nLength; ++n)
        m_pFrame[n] *= m_pWindow[n];
    m_Fft.Transform(m_pFrame.get(), m_pFrame.get());
    double* pSlot = m_pSlots.get() + m_nSlot * m_nLength;
    for (int n = 0; n < m_nLength; ++n)
        pSlot[n] += std::norm(m_pFrame[n]);
}

double CIqBandSearch::Score(int nCentre) const
{
    // Pearson correlation of the bins with the shape; the spectrum wraps at the rate.
    const int nCount = 2 * m_nHalfBins + 1;
    double dSumS = 0.0, dSumSS = 0.0, dSumSE = 0.0;
    int k = nCentre - m_nHalfBins;
    // The remainder of a negative number is negative in C++, so the length is added and the
    // remainder taken again: -54 with 65536 bins becomes 65482.
    k = ((k % m_nLength) + m_nLength) % m_nLength;
    for (int j = 0; j < nCount; ++j)
    {
        const double s = m_pSpectrum[k];
        dSumS += s;
        dSumSS += s * s;
        dSumSE += s * m_pShape[j];
        if (++k == m_nLength)
            k = 0;
    }
    const double dVarS = dSumSS - dSumS * dSumS / nCount;
    // A flat spectrum, as from silence, has no variance, and rounding can even take it below zero;
    // it scores 0 instead of dividing by zero.
    if (dVarS <= 0.0 || m_dShapeVariance <= 0.0)
        return 0.0;
    return (dSumSE - dSumS * m_dShapeMean) / std::sqrt(dVarS * m_dShapeVariance);
}

void CIqBandSearch::Search()
{
    for (int n = 0; n < m_nLength; ++n)
    {
        double dSum = 0.0;
        for (int s = 0; s < kSlots; ++s)
            dSum += m_pSlots[s * m_nLength + n];
        m_pSpectrum[n] = std::sqrt(std::sqrt(dSum));
    }
    const int nEdge = static_cast<int>(kBandFraction * m_nRate / m_dBinHz);
    // Every kCoarseStep bins (the score's peak is a lobe wide, many bins), then each bin
    // around the best.
    int nBest = 0;
    // Below any correlation, so the first centre is always taken.
    double dBest = -2.0;
    for (int c = -nEdge; c <= nEdge; c += kCoarseStep)
    {
        const double dScore = Score(c);
        if (dScore > dBest)
        {
            dBest = dScore;
            nBest = c;
        }
    }
    // Kept apart because nBest may change in the loop below, whose limits must stay around the
    // coarse result.
    const int nCoarse = nBest;
    for (int c = std::max(-nEdge, nCoarse - kCoarseStep + 1);
         c <= std::min(nEdge, nCoarse + kCoarseStep - 1); ++c)
    {
        const double dScore = Score(c);
        if (dScore > dBest)
        {
            dBest = dScore;
            nBest = c;
        }
    }
    // The peak of a parabola through the three scores: 0.70, 0.80 and 0.76 give a curve of -0.14
    // and a shift of 0.21 bins to the right. Without a downward curve there is no peak and the
    // shift is 0.
    const double dLeft = Score(nBest - 1);
    const double dRight = Score(nBest + 1);
    const double dCurve = dLeft - 2.0 * dBest + dRight;
    double dShift = dCurve < 0.0 ? 0.5 * (dLeft - dRight) / dCurve : 0.0;
    // At the band's edge a neighbour outside the search can outscore the best, which would put the
    // peak more than half a bin away.
    dShift = std::clamp(dShift, -0.5, 0.5);
    m_Last.dOffsetHz = (nBest + dShift) * m_dBinHz;
    m_Last.dScore = dBest;
    // Offset and score are filled in even when the beacon is not found.
    m_Last.bFound = dBest >= kFoundScore;
}
