#include "CarrierPhaseTracker.h"

#include "spectrum/ComplexProduct.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kDamping = 0.70710678118654752;
// The lowest SNR (signal power over complex noise power) the level estimate gives.
constexpr double kLowestSnr = 0.1;

// E[tanh(dScale (dMean + dSigma x))] for a standard normal x, by a fine sum over +-8 sigma.
double MeanTanh(double dScale, double dMean, double dSigma)
{
    constexpr int kSteps = 320;
    constexpr double kSpan = 8.0;
    double dSum = 0.0;
    double dWeights = 0.0;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double x = -kSpan + 2.0 * kSpan * i / kSteps;
        const double dWeight = std::exp(-0.5 * x * x);
        dSum += dWeight * std::tanh(dScale * (dMean + dSigma * x));
        dWeights += dWeight;
    }
    return dSum / dWeights;
}

} // namespace

double WrapPhase(double dPhase)
{
    dPhase = std::remainder(dPhase, 2.0 * kPi);
    return dPhase <= -kPi ? dPhase + 2.0 * kPi : dPhase;
}

double CombineCarrierPhases(double dFirst, double dSecond)
{
    // Equal phasors at doubled angles average to the bisector of the doubled angles.
    return dFirst + 0.25 * WrapPhase(2.0 * (dSecond - dFirst));
}

CCarrierPhaseTracker::CCarrierPhaseTracker(int nAcquisitionFft)
    : m_Fft(std::max(nAcquisitionFft, 2)),
      m_pSpectrum(MakeZeroedArray<std::complex<double>>(std::max(nAcquisitionFft, 2)))
{
    UpdateGains();
    SetLevel(1.0, 1.0);
}

void CCarrierPhaseTracker::SetBandwidth(double dLoopHz, double dSymbolRate)
{
    m_dLoopHz = dLoopHz;
    m_dSymbolRate = dSymbolRate;
    UpdateGains();
}

void CCarrierPhaseTracker::UpdateGains()
{
    // The discrete second-order loop whose noise bandwidth is B_L, with unit detector and
    // oscillator gains.
    const double dTheta = m_dLoopHz / m_dSymbolRate / (kDamping + 0.25 / kDamping);
    const double dDenominator = 1.0 + 2.0 * kDamping * dTheta + dTheta * dTheta;
    m_dProportional = 4.0 * kDamping * dTheta / dDenominator;
    m_dIntegral = 4.0 * dTheta * dTheta / dDenominator;
}

bool CCarrierPhaseTracker::EstimateLevel(const std::complex<double>* pZ, int nCount)
{
    double dSecond = 0.0;
    double dFourth = 0.0;
    for (int k = 0; k < nCount; ++k)
    {
        const double dPower = std::norm(pZ[k]);
        dSecond += dPower;
        dFourth += dPower * dPower;
    }
    if (nCount <= 0 || !(dSecond > 0.0))
        return false;
    dSecond /= nCount;
    dFourth /= nCount;
    // A constant-envelope signal of power S in complex Gaussian noise of power N:
    // E|z|^2 = S + N and E|z|^4 = S^2 + 4 S N + 2 N^2, so S^2 = 2 E|z|^2^2 - E|z|^4.
    const double dSignalSquared = 2.0 * dSecond * dSecond - dFourth;
    double dSignal = dSignalSquared > 0.0 ? std::sqrt(dSignalSquared) : 0.0;
    dSignal = std::clamp(dSignal, dSecond * kLowestSnr / (1.0 + kLowestSnr), dSecond * 0.999);
    SetLevel(std::sqrt(dSignal), dSecond - dSignal);
    return true;
}

void CCarrierPhaseTracker::SetLevel(double dAmplitude, double dNoiseVariance)
{
    m_dAmplitude = dAmplitude;
    m_dNoise = dNoiseVariance;
    const double dSigmaSquared = 0.5 * dNoiseVariance;
    m_dTanhScale = dAmplitude / dSigmaSquared;
    // The detector's mean output at a phase error phi is A sin(phi) E[tanh(c (A cos(phi) +
    // n))], n of variance sigma^2: its slope at 0 is A E[tanh(c (A + n))].
    const double dSlope = dAmplitude * MeanTanh(m_dTanhScale, dAmplitude, std::sqrt(dSigmaSquared));
    m_dDetectorScale = dSlope > 0.0 ? 1.0 / dSlope : 0.0;
}

bool CCarrierPhaseTracker::Acquire(const std::complex<double>* pZ, int nCount)
{
    const int nLength = m_Fft.Length();
    nCount = std::min(nCount, nLength);
    if (nCount <= 0)
        return false;
    for (int k = 0; k < nLength; ++k)
        m_pSpectrum[k] = k < nCount ? pZ[k] * pZ[k] : 0.0;
    m_Fft.Transform(m_pSpectrum.get(), m_pSpectrum.get());
    int nPeak = 0;
    for (int m = 1; m < nLength; ++m)
        if (std::norm(m_pSpectrum[m]) > std::norm(m_pSpectrum[nPeak]))
            nPeak = m;
    if (!(std::norm(m_pSpectrum[nPeak]) > 0.0))
        return false;
    double dTotal = 0.0;
    for (int m = 0; m < nLength; ++m)
        dTotal += std::norm(m_pSpectrum[m]);
    m_dProminence = std::norm(m_pSpectrum[nPeak]) * nLength / dTotal;
    // Between bins: a parabola through the log magnitudes of the peak and its neighbours.
    const double dLeft = std::log(std::abs(m_pSpectrum[(nPeak + nLength - 1) % nLength]) + 1e-300);
    const double dMiddle = std::log(std::abs(m_pSpectrum[nPeak]));
    const double dRight = std::log(std::abs(m_pSpectrum[(nPeak + 1) % nLength]) + 1e-300);
    const double dCurvature = dLeft - 2.0 * dMiddle + dRight;
    const double dOffset =
        dCurvature < 0.0 ? std::clamp(0.5 * (dLeft - dRight) / dCurvature, -0.5, 0.5) : 0.0;
    const double dBin = (nPeak > nLength / 2 ? nPeak - nLength : nPeak) + dOffset;
    const double dDoubled = 2.0 * kPi * dBin / nLength; // z^2 turns at twice the frequency

    // The line's phase at that frequency, measured over the middle of the lead-in (where
    // a frequency error costs least) and carried back to its first symbol.
    std::complex<double> line = 0.0;
    const double dMiddleIndex = 0.5 * (nCount - 1);
    for (int k = 0; k < nCount; ++k)
        line += pZ[k] * pZ[k] * UnitPhasor(-dDoubled * (k - dMiddleIndex));
    const double dFrequency = 0.5 * dDoubled;
    SetState(WrapPhase(0.5 * std::arg(line) - dFrequency * dMiddleIndex), dFrequency);
    return true;
}

void CCarrierPhaseTracker::SetState(double dPhase, double dFrequency)
{
    m_dPhase = dPhase;
    m_dFrequency = dFrequency;
}

double CCarrierPhaseTracker::PhaseError(std::complex<double> y) const
{
    return m_dDetectorScale * y.imag() * std::tanh(m_dTanhScale * y.real());
}

double CCarrierPhaseTracker::Update(std::complex<double> z, double dDirection)
{
    const double dUsed = m_dPhase;
    const double dError = PhaseError(z * UnitPhasor(-dUsed));
    // Backward, the loop sees time reversed: its frequency is the forward one negated.
    m_dFrequency += dDirection * m_dIntegral * dError;
    m_dPhase = WrapPhase(m_dPhase + dDirection * m_dFrequency + m_dProportional * dError);
    return dUsed;
}

double CCarrierPhaseTracker::Step(std::complex<double> z)
{
    return Update(z, 1.0);
}

void CCarrierPhaseTracker::TrackForward(const std::complex<double>* pZ, int nCount, double* pPhase)
{
    for (int k = 0; k < nCount; ++k)
        pPhase[k] = Update(pZ[k], 1.0);
}

void CCarrierPhaseTracker::TrackBackward(const std::complex<double>* pZ, int nCount, double* pPhase)
{
    if (nCount <= 0)
        return;
    // From the prediction for the symbol after the last back to the last.
    m_dPhase = WrapPhase(m_dPhase - m_dFrequency);
    for (int k = nCount - 1; k >= 0; --k)
        pPhase[k] = Update(pZ[k], -1.0);
}
