#include "CarrierToNoise.h"

#include <algorithm>
#include <cmath>

namespace
{

using Complex = std::complex<double>;

constexpr int kBins = SPairSums::kBins;
constexpr int kHalf = SPairSums::kHalf;
constexpr double kBinHz = CPairSpectrum::kBinHz;
constexpr double kSampleRate = BeaconFormat::kSampleRate;
// Each bin stands for half its width of audio: the transform's kBins bins see the audio
// band twice, once directly and once mirrored.
constexpr double kBandPerBinHz = kBinHz / 2.0;
// Below this signal over noise a bin's share of signal is read from its pair's product,
// above it from the residual of its prediction.
constexpr double kWeakSnr = 0.5;
// The floor's fit: curvature penalty, the asymmetric fit's weight on points above the
// curve and its rounds, the refit's rounds and its reach above the curve in standard
// deviations of a bin's logarithm.
constexpr double kCurvature = 1.0;
constexpr double kAboveWeight = 0.02;
constexpr int kEnvelopeRounds = 10;
constexpr int kRefitRounds = 15;
constexpr double kRefitReach = 3.0;
// A floor that changes by more than this (6 dB) under the beacon's main lobes (within
// kLobesHz of the carrier) is a passband edge through the beacon: the pairs across it do
// not cancel, and the figure would read low by an unknown amount.
constexpr double kSteepestLogSpread = 1.3862943611198906; // ln 4
constexpr double kLobesHz = 500.0;
// Neighbours in audio frequency closer than this are held together as if this far apart.
constexpr double kClosestHz = 1e-3 * kBinHz;

int Mirror(int j)
{
    return (kBins - j) % kBins;
}

// The audio frequency, 0 to half the sample rate, that a carrier-centred bin observes.
double FoldedHz(double dHz)
{
    double d = std::fmod(dHz, kSampleRate);
    if (d < 0.0)
        d += kSampleRate;
    return d > kSampleRate / 2.0 ? kSampleRate - d : d;
}

} // namespace

double CCarrierToNoise::RatioHz(const SPairSums& sums, bool* pEdge)
{
    *pEdge = false;
    if (sums.nSegments < kFewestSegments)
        return 0.0;
    SortByAudioFrequency(sums.dCarrierHz);
    EstimateBinFloors(sums);
    FitFloor(sums.nSegments);
    *pEdge = FloorSpreadUnderLobes(sums.dCarrierHz) > kSteepestLogSpread;
    double dRatio = 0.0;
    for (int i = 0; i < kBins; ++i)
        dRatio += sums.dPower[m_nOrder[i]] / std::exp(m_dFit[i]) - 1.0;
    return dRatio * kBandPerBinHz;
}

double CCarrierToNoise::FloorSpreadUnderLobes(double dCarrierHz) const
{
    // Over the bins where the beacon is weak: where it is strong, a strong beacon's own
    // leakage lifts the floor's estimates, which says nothing of the passband.
    double dLowest = 1e300, dHighest = -1e300;
    for (int i = 0; i < kBins; ++i)
    {
        const int j = m_nOrder[i];
        if (std::fabs(m_dAudioHz[j] - dCarrierHz) > kLobesHz || m_dBinSnr[j] > kWeakSnr)
            continue;
        dLowest = std::min(dLowest, m_dFit[i]);
        dHighest = std::max(dHighest, m_dFit[i]);
    }
    return dHighest >= dLowest ? dHighest - dLowest : 0.0;
}

void CCarrierToNoise::SortByAudioFrequency(double dCarrierHz)
{
    for (int j = 0; j < kBins; ++j)
    {
        m_dAudioHz[j] = FoldedHz(dCarrierHz + CPairSpectrum::OffsetHz(j));
        m_nOrder[j] = j;
    }
    std::sort(m_nOrder, m_nOrder + kBins,
              [this](int a, int b) { return m_dAudioHz[a] < m_dAudioHz[b]; });
    BuildCurvature();
}

void CCarrierToNoise::EstimateBinFloors(const SPairSums& sums)
{
    const int nSegments = sums.nSegments;
    const double dDof = static_cast<double>(nSegments) / (nSegments - 2);
    const double dTiny = 1e-300;
    for (int j = 0; j < kBins; ++j)
    {
        const double dPower = std::max(sums.dPower[j], dTiny);
        m_dBinFloor[j] = dPower;
        m_dBinSnr[j] = 0.0;
        if (j == 0 || j == kHalf)
            continue;
        const int m = Mirror(j);
        const int nPair = std::min(j, m);

        // The residual of predicting the bin from its mirror's two spectra, by least squares
        // over the segments (the normal equations are the sums).
        const double g00 = sums.dPower[m];
        const double g11 = sums.dPowerD[m];
        const Complex g01(sums.dCrossDRe[m], sums.dCrossDIm[m]);
        const Complex b0 = sums.pair[nPair];
        const Complex b1(sums.dPredictDRe[j], sums.dPredictDIm[j]);
        const double dDet = g00 * g11 - std::norm(g01);
        double dExplained = 0.0;
        if (g00 > 0.0 && dDet > 1e-12 * g00 * g11)
            dExplained = (g11 * std::norm(b0) - 2.0 * std::real(std::conj(b0) * g01 * b1) +
                          g00 * std::norm(b1)) /
                         dDet;
        else if (g00 > 0.0)
            dExplained = std::norm(b0) / g00;
        const double dResidual = std::max(dPower - dExplained, 0.0) * dDof;
        // The residual leaves (1 - rho^2) of the power, rho = a / (1 + a) for a bin with
        // signal over noise a: d = (1 + 2a) / (1 + a)^2.
        const double d = std::min(dResidual / dPower, 1.0);
        double dSnr = 0.0;
        if (d < 1.0)
            dSnr = d > 1e-12 ? ((1.0 - d) + std::sqrt(1.0 - d)) / d : 1e12;

        // Weak bins: the pair's product along the carrier's phase, turned by its neighbours'
        // phase (two and three bins away, whose noise the window does not share).
        Complex phase = 0.0;
        for (const int i : {nPair - 3, nPair - 2, nPair + 2, nPair + 3})
            if (i >= 1 && i < kHalf)
                phase += sums.pairOwnOut[i];
        const double dPhase = std::abs(phase);
        if (dPhase > 0.0)
        {
            const double c = std::real(sums.pairOwnOut[nPair] * std::conj(phase)) / dPhase;
            const double dRest = std::sqrt(dPower * std::max(sums.dPower[m], dTiny)) - c;
            const double dWeakSnr = dRest > 0.0 ? c / dRest : 1e12;
            if (dWeakSnr < kWeakSnr)
                dSnr = std::max(dWeakSnr, -0.5);
        }
        m_dBinSnr[j] = dSnr;
        m_dBinFloor[j] = dPower / (1.0 + dSnr);
    }
}

void CCarrierToNoise::FitFloor(int nSegments)
{
    const double dSigma = 1.0 / std::sqrt(static_cast<double>(nSegments));
    for (int i = 0; i < kBins; ++i)
    {
        const int j = m_nOrder[i];
        m_dLogFloor[i] = std::log(std::max(m_dBinFloor[j], 1e-300));
        m_dTrust[i] = 1.0 / (1.0 + m_dBinSnr[j]);
        m_dWeight[i] = m_dTrust[i];
    }
    // The lower envelope: points above the curve count little. Done when no point
    // changes side.
    for (int nRound = 0; nRound < kEnvelopeRounds; ++nRound)
    {
        Solve(m_dWeight, m_dLogFloor, 1e-12, m_dFit);
        bool bChanged = false;
        for (int i = 0; i < kBins; ++i)
        {
            const bool bAbove = m_dLogFloor[i] > m_dFit[i];
            bChanged = bChanged || bAbove != m_bAbove[i] || nRound == 0;
            m_bAbove[i] = bAbove;
            m_dWeight[i] = m_dTrust[i] * (bAbove ? kAboveWeight : 1.0 - kAboveWeight);
        }
        if (!bChanged)
            break;
    }
    // The floor itself: the points within reach of the envelope, evenly; done when the
    // points within reach stay the same.
    for (int nRound = 0; nRound < kRefitRounds; ++nRound)
    {
        bool bChanged = false;
        for (int i = 0; i < kBins; ++i)
        {
            const bool bWithin = m_dLogFloor[i] < m_dFit[i] + kRefitReach * dSigma;
            bChanged = bChanged || bWithin != m_bWithin[i] || nRound == 0;
            m_bWithin[i] = bWithin;
            m_dWeight[i] = bWithin ? m_dTrust[i] : 0.0;
        }
        if (!bChanged)
            break;
        Solve(m_dWeight, m_dLogFloor, 1e-12, m_dFit);
    }
}

void CCarrierToNoise::BuildCurvature()
{
    std::fill(m_dBand0, m_dBand0 + kBins, 0.0);
    std::fill(m_dBand1, m_dBand1 + kBins, 0.0);
    std::fill(m_dBand2, m_dBand2 + kBins, 0.0);
    // Second differences on the uneven grid of audio frequencies, in units of a half bin.
    for (int i = 1; i < kBins - 1; ++i)
    {
        const double h1 =
            std::max(m_dAudioHz[m_nOrder[i]] - m_dAudioHz[m_nOrder[i - 1]], kClosestHz);
        const double h2 =
            std::max(m_dAudioHz[m_nOrder[i + 1]] - m_dAudioHz[m_nOrder[i]], kClosestHz);
        const double a = kBandPerBinHz / h1;
        const double c = kBandPerBinHz / h2;
        const double b = -a - c;
        m_dBand0[i - 1] += a * a;
        m_dBand0[i] += b * b;
        m_dBand0[i + 1] += c * c;
        m_dBand1[i - 1] += a * b;
        m_dBand1[i] += b * c;
        m_dBand2[i - 1] += a * c;
    }
}

void CCarrierToNoise::Solve(const double* pWeights, const double* pValues, double dRidge,
                            double* pOut)
{
    // (diag(w) + kCurvature D'D + ridge) x = w y: pentadiagonal, symmetric positive
    // definite, factored as L D L' with L unit lower triangular of bandwidth two.
    for (int i = 0; i < kBins; ++i)
    {
        const double dMii = pWeights[i] + kCurvature * m_dBand0[i] + dRidge;
        const double dMi1 = i >= 1 ? kCurvature * m_dBand1[i - 1] : 0.0;
        const double dMi2 = i >= 2 ? kCurvature * m_dBand2[i - 2] : 0.0;
        m_dLower2[i] = i >= 2 ? dMi2 / m_dDiag[i - 2] : 0.0;
        m_dLower1[i] =
            i >= 1 ? (dMi1 - (i >= 2 ? m_dLower2[i] * m_dDiag[i - 2] * m_dLower1[i - 1] : 0.0)) /
                         m_dDiag[i - 1]
                   : 0.0;
        double dD = dMii;
        if (i >= 1)
            dD -= m_dLower1[i] * m_dLower1[i] * m_dDiag[i - 1];
        if (i >= 2)
            dD -= m_dLower2[i] * m_dLower2[i] * m_dDiag[i - 2];
        m_dDiag[i] = std::max(dD, 1e-300);
    }
    for (int i = 0; i < kBins; ++i)
    {
        double t = pWeights[i] * pValues[i];
        if (i >= 1)
            t -= m_dLower1[i] * m_dWork[i - 1];
        if (i >= 2)
            t -= m_dLower2[i] * m_dWork[i - 2];
        m_dWork[i] = t;
    }
    for (int i = 0; i < kBins; ++i)
        m_dWork[i] /= m_dDiag[i];
    for (int i = kBins - 1; i >= 0; --i)
    {
        double x = m_dWork[i];
        if (i + 1 < kBins)
            x -= m_dLower1[i + 1] * pOut[i + 1];
        if (i + 2 < kBins)
            x -= m_dLower2[i + 2] * pOut[i + 2];
        pOut[i] = x;
    }
}
