/*
 * Scores candidate carrier frequencies against a precomputed spectral shape and refines the best
 * one to a fraction of a bin. The constructor points each object at one table shared by the whole
 * process, which ExpectedPower interpolates and Score turns into a correlation. Search calls Score
 * on three successively finer levels: bin steps, eighth-bin steps, then a parabola. Nothing is
 * written after construction, so searches keep no state between calls.
 */
#include "CarrierSearch.h"

#include "SplitPhaseSpectrum.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{

constexpr double kBinHz =
    static_cast<double>(BeaconFormat::kSampleRate) / (2 * BeaconFormat::kSpectrumBins);
constexpr double kStepHz = kBinHz / CCarrierSearch::kStepsPerBin;
constexpr int kBins = BeaconFormat::kSpectrumBins;
constexpr int kFirstBin = 1; // bin 0 holds nothing

// Power response of the Hann window at u bins from a bin's centre.
double HannPower(double u)
{
    // At u = 0 the general formula divides zero by zero, and at u = ±1 both the sine and 1 - u * u
    // vanish; these two branches return the limits, 0.5² and 0.25².
    if (std::fabs(u) < 1e-9)
        return 0.25;
    if (std::fabs(std::fabs(u) - 1.0) < 1e-9)
        return 0.0625;
    const double dSinc = std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
    const double w = 0.5 * dSinc / (1.0 - u * u);
    return w * w;
}

// The density smeared by the window's response, out to the compared half-width: the
// same for every search, built once.
struct SShapeTable
{
    int nHalf = 0;
    std::unique_ptr<double[]> pShape;
};

const SShapeTable& ShapeTable()
{
    static const SShapeTable table = []
    {
        SShapeTable t;
        // The half-width is 1200 / 0.9765625 = 1228 whole steps, plus 16 steps (two bins) of
        // margin, so interpolation at the edge of the compared range still finds table entries on
        // both sides.
        t.nHalf = static_cast<int>(CCarrierSearch::kHalfWidthHz / kStepHz) +
                  2 * CCarrierSearch::kStepsPerBin;
        t.pShape = std::make_unique<double[]>(2 * t.nHalf + 1);
        constexpr int kKernelHalf = 3 * CCarrierSearch::kStepsPerBin;
        double kernel[2 * kKernelHalf + 1];
        double dKernelSum = 0.0;
        for (int k = -kKernelHalf; k <= kKernelHalf; ++k)
        {
            kernel[k + kKernelHalf] =
                HannPower(static_cast<double>(k) / CCarrierSearch::kStepsPerBin);
            dKernelSum += kernel[k + kKernelHalf];
        }
        for (int n = -t.nHalf; n <= t.nHalf; ++n)
        {
            double dSum = 0.0;
            for (int k = -kKernelHalf; k <= kKernelHalf; ++k)
                dSum += kernel[k + kKernelHalf] * SplitPhaseDensity((n - k) * kStepHz);
            // Dividing by the kernel's sum makes this a weighted mean, so smearing leaves the
            // density's scale unchanged.
            t.pShape[n + t.nHalf] = dSum / dKernelSum;
        }
        return t;
    }();
    return table;
}

} // namespace

CCarrierSearch::CCarrierSearch()
{
    const SShapeTable& table = ShapeTable();
    m_nShapeHalf = table.nHalf;
    // Borrowed from the static table, which owns the array; the object must not free it.
    m_pShape = table.pShape.get();
}

CCarrierSearch::~CCarrierSearch() = default;

double CCarrierSearch::ExpectedPower(double dOffsetHz) const
{
    const double dIndex = dOffsetHz / kStepHz;
    // Excluding both ends keeps p[1] inside the table: n is at most m_nShapeHalf - 1. An offset of
    // 100 Hz gives index 102.4, hence 0.6 of entry 102 plus 0.4 of entry 103.
    if (dIndex <= -m_nShapeHalf || dIndex >= m_nShapeHalf)
        return 0.0;
    const int n = static_cast<int>(std::floor(dIndex));
    const double dFrac = dIndex - n;
    const double* p = &m_pShape[n + m_nShapeHalf];
    return p[0] + dFrac * (p[1] - p[0]);
}

double CCarrierSearch::Score(const double* pBins, double dCentreHz) const
{
    constexpr double kNyquistHz = BeaconFormat::kSampleRate / 2.0;
    // Rounding inwards keeps every bin within the half-width: a centre of 1500 Hz spans 300 to
    // 2700 Hz, or 38.4 to 345.6 bins, so bins 39 to 345 are compared.
    int nFirst = static_cast<int>(std::ceil((dCentreHz - kHalfWidthHz) / kBinHz));
    int nLast = static_cast<int>(std::floor((dCentreHz + kHalfWidthHz) / kBinHz));
    if (nFirst < kFirstBin)
        nFirst = kFirstBin;
    if (nLast > kBins - 1)
        nLast = kBins - 1;

    // Pearson correlation of the bins with the expected values, the spectrum being the
    // fourth root of power: the carrier's images below 0 Hz and above half the sample
    // rate fold back onto the band.
    double dSumS = 0.0, dSumE = 0.0, dSumSS = 0.0, dSumEE = 0.0, dSumSE = 0.0;
    const int nCount = nLast - nFirst + 1;
    for (int k = nFirst; k <= nLast; ++k)
    {
        const double dHz = k * kBinHz;
        double dPower = ExpectedPower(dHz - dCentreHz) + ExpectedPower(dHz + dCentreHz);
        // Below this limit the upper image's centre is at least kHalfWidthHz from every bin, so
        // its term is skipped.
        if (dCentreHz + kHalfWidthHz > kNyquistHz)
            dPower += ExpectedPower(2.0 * kNyquistHz - dHz - dCentreHz);
        const double e = std::sqrt(std::sqrt(dPower));
        const double s = pBins[k];
        dSumS += s;
        dSumE += e;
        dSumSS += s * s;
        dSumEE += e * e;
        dSumSE += s * e;
    }
    if (nCount < 2)
        return 0.0;
    const double dCov = dSumSE - dSumS * dSumE / nCount;
    const double dVarS = dSumSS - dSumS * dSumS / nCount;
    const double dVarE = dSumEE - dSumE * dSumE / nCount;
    // A constant spectrum or shape has no correlation; rounding can even push its variance
    // slightly below zero, which would break the square root.
    if (dVarS <= 0.0 || dVarE <= 0.0)
        return 0.0;
    return dCov / std::sqrt(dVarS * dVarE);
}

CCarrierSearch::SResult CCarrierSearch::Search(const double* pBins, double dLowHz,
                                               double dHighHz) const
{
    SResult result;
    if (dLowHz < kLowestHz)
        dLowHz = kLowestHz;
    if (dHighHz > kHighestHz)
        dHighHz = kHighestHz;
    // Also reached when the request lies wholly outside the limits: 3400 to 3500 Hz becomes 3400
    // to 3300 Hz.
    if (dLowHz > dHighHz)
        return result;

    // A coarse pass on whole bins, then the best one's neighbourhood on the fine grid,
    // then a parabola through the fine maximum and its neighbours.
    double dBestHz = dLowHz, dBest = -2.0;
    // The small tolerance keeps rounding in the repeated additions from dropping a last centre
    // that falls on dHighHz.
    for (double dHz = dLowHz; dHz <= dHighHz + 1e-9; dHz += kBinHz)
    {
        const double dScore = Score(pBins, dHz);
        if (dScore > dBest)
        {
            dBest = dScore;
            dBestHz = dHz;
        }
    }
    const double dCoarseHz = dBestHz;
    for (int n = -kStepsPerBin; n <= kStepsPerBin; ++n)
    {
        const double dHz = dCoarseHz + n * kStepHz;
        if (dHz < dLowHz || dHz > dHighHz)
            continue;
        const double dScore = Score(pBins, dHz);
        if (dScore > dBest)
        {
            dBest = dScore;
            dBestHz = dHz;
        }
    }
    const double dLeft = Score(pBins, dBestHz - kStepHz);
    const double dRight = Score(pBins, dBestHz + kStepHz);
    const double dCurve = dLeft - 2.0 * dBest + dRight;
    double dShift = 0.0;
    // A negative curvature means a real peak. Scores of 0.90, 0.94 and 0.92 give a curvature of
    // -0.06 and a shift of 0.5 * -0.02 / -0.06 = 0.17 steps, about 0.16 Hz upwards.
    if (dCurve < 0.0)
        dShift = 0.5 * (dLeft - dRight) / dCurve;
    // A vertex more than half a step away means a neighbour scored higher, as can happen at the
    // edge of the range, so the grid point is kept.
    if (dShift > 0.5 || dShift < -0.5)
        dShift = 0.0;
    result.dHz = dBestHz + dShift * kStepHz;
    // This is the grid point's score, not one recomputed at the shifted frequency.
    result.dScore = dBest;
    return result;
}
