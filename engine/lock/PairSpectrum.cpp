#include "PairSpectrum.h"
#include "spectrum/ComplexProduct.h"

#include "SplitPhaseSpectrum.h"

#include <cmath>
#include <numbers>

namespace
{

using Complex = std::complex<double>;

constexpr int kBins = SPairSums::kBins;
constexpr int kHalf = SPairSums::kHalf;
constexpr double kSampleRate = BeaconFormat::kSampleRate;
// A pair leads the carrier's phase when the beacon's spectrum mirrored into its two bins
// from the far side of 0 Hz (or of half the sample rate) stays below this share.
constexpr double kReferenceShare = 0.1;
// The mixing frequency moves the pairs that lead the phase only when it moves this much.
constexpr double kReferenceStepHz = 1.0;

// The hard-keyed beacon's density at an offset, with the repeats the sampling folds in:
// the widest spectrum a transmitter can have, so the shares it gives are upper bounds.
double SampledDensity(double dOffsetHz)
{
    double dSum = 0.0;
    for (int m = -3; m <= 3; ++m)
        dSum += SplitPhaseDensity(dOffsetHz + m * kSampleRate);
    return dSum;
}

// The share of a bin's beacon power that comes from the offset its audio frequency
// mirrors onto, -f - 2 fc, rather than from its own offset f.
double MirroredShare(double dOffsetHz, double dCarrierHz)
{
    const double dOwn = SampledDensity(dOffsetHz);
    const double dOther = SampledDensity(-dOffsetHz - 2.0 * dCarrierHz);
    return dOwn + dOther > 0.0 ? dOther / (dOwn + dOther) : 1.0;
}

Complex UnitOr1(Complex z)
{
    const double dNorm = std::norm(z);
    return dNorm > 0.0 ? z / std::sqrt(dNorm) : Complex(1.0, 0.0);
}

} // namespace

void SPairSums::Clear()
{
    *this = SPairSums();
}

void SPairSums::Add(const SPairSums& other)
{
    nSegments += other.nSegments;
    if (other.nSegments > 0)
        dCarrierHz = other.dCarrierHz;
    for (int j = 0; j < kBins; ++j)
    {
        dPower[j] += other.dPower[j];
        dPowerD[j] += other.dPowerD[j];
        dCrossDRe[j] += other.dCrossDRe[j];
        dCrossDIm[j] += other.dCrossDIm[j];
        dPredictDRe[j] += other.dPredictDRe[j];
        dPredictDIm[j] += other.dPredictDIm[j];
    }
    for (int j = 0; j <= kHalf; ++j)
    {
        pair[j] += other.pair[j];
        pairOwnOut[j] += other.pairOwnOut[j];
    }
}

CPairSpectrum::CPairSpectrum() : m_Fft(kBins) {}

void CPairSpectrum::Start()
{
    m_nFill = 0;
    m_nHeld = 0;
    m_nNewest = -1;
    m_ReferenceSum = 0.0;
    for (Complex& sum : m_PairSum)
        sum = 0.0;
}

void CPairSpectrum::ChooseReferenceBins(double dCarrierHz)
{
    m_dReferenceHz = dCarrierHz;
    for (int j = 0; j <= kHalf; ++j)
        m_bReference[j] = j > 0 && j < kHalf &&
                          MirroredShare(OffsetHz(j), dCarrierHz) < kReferenceShare &&
                          MirroredShare(-OffsetHz(j), dCarrierHz) < kReferenceShare;
}

void CPairSpectrum::Feed(const double* pSamples, int nSamples, double dCarrierHz, SPairSums* pSums)
{
    if (dCarrierHz != m_dStepHz)
    {
        m_dStepHz = dCarrierHz;
        m_Step = std::polar(1.0, 2.0 * std::numbers::pi * dCarrierHz / kSampleRate);
        m_SegmentStep = std::polar(1.0, 2.0 * std::numbers::pi * dCarrierHz * kBins / kSampleRate);
    }
    if (std::fabs(dCarrierHz - m_dReferenceHz) >= kReferenceStepHz)
    {
        // New pairs lead the phase: the running sums start again.
        ChooseReferenceBins(dCarrierHz);
        Start();
    }
    for (int n = 0; n < nSamples; ++n)
    {
        if (m_nFill == 0 && m_bSkipNext && nSamples - n >= kBins)
        {
            // Every other segment is left out: half the work, the same figures a little
            // less steady.
            m_Phasor = Times(m_Phasor, m_SegmentStep);
            m_bSkipNext = false;
            n += kBins - 1;
            continue;
        }
        m_Segment[m_nFill] = Complex(pSamples[n] * m_Phasor.real(), -pSamples[n] * m_Phasor.imag());
        m_Phasor = Times(m_Phasor, m_Step);
        if (++m_nFill == kBins)
        {
            m_nFill = 0;
            // The phasor's length drifts by rounding; a segment is short enough to mend it.
            m_Phasor /= std::sqrt(std::norm(m_Phasor));
            EndSegment(pSums);
            m_bSkipNext = true;
        }
    }
}

void CPairSpectrum::EndSegment(SPairSums* pSums)
{
    m_Fft.Transform(m_Segment, m_Transform);
    m_nNewest = (m_nNewest + 1) % kRing;
    if (m_nHeld == kRing)
    {
        // The oldest segment leaves the phase's running sums.
        m_ReferenceSum -= m_R[m_nNewest];
        for (int j = 1; j < kHalf; ++j)
            m_PairSum[j] -= m_Q[m_nNewest][j];
    }
    double* pYRe = m_YRe[m_nNewest];
    double* pYIm = m_YIm[m_nNewest];
    double* pYdRe = m_YdRe[m_nNewest];
    double* pYdIm = m_YdIm[m_nNewest];
    // The Hann window and its derivative (a sine) as sums of neighbouring bins of the
    // unwindowed transform.
    const auto window = [&](int k, int nBelow, int nAbove)
    {
        const Complex below = m_Transform[nBelow];
        const Complex above = m_Transform[nAbove];
        const Complex here = m_Transform[k];
        pYRe[k] = 0.5 * here.real() - 0.25 * (below.real() + above.real());
        pYIm[k] = 0.5 * here.imag() - 0.25 * (below.imag() + above.imag());
        pYdRe[k] = 0.25 * (below.imag() - above.imag());
        pYdIm[k] = -0.25 * (below.real() - above.real());
    };
    window(0, kBins - 1, 1);
    for (int k = 1; k < kBins - 1; ++k)
        window(k, k - 1, k + 1);
    window(kBins - 1, kBins - 2, 0);
    Complex* pQ = m_Q[m_nNewest];
    Complex reference = 0.0;
    for (int j = 0; j <= kHalf; ++j)
    {
        const int m = (kBins - j) & (kBins - 1);
        pQ[j] = Times(Complex(pYRe[j], pYIm[j]), Complex(pYRe[m], pYIm[m]));
        if (m_bReference[j])
        {
            reference += pQ[j];
            m_PairSum[j] += pQ[j];
        }
    }
    m_R[m_nNewest] = reference;
    m_ReferenceSum += reference;
    m_dSegmentHz[m_nNewest] = m_dStepHz;
    if (m_nHeld < kRing)
        ++m_nHeld;
    if (m_nHeld == kRing)
        AddMiddle(pSums);
}

void CPairSpectrum::AddMiddle(SPairSums* pSums)
{
    const int nMiddle = (m_nNewest - kDelay + kRing) % kRing;
    const Complex u = UnitOr1(m_ReferenceSum);
    const Complex uStar = std::conj(u);
    const double* pYRe = m_YRe[nMiddle];
    const double* pYIm = m_YIm[nMiddle];
    const double* pYdRe = m_YdRe[nMiddle];
    const double* pYdIm = m_YdIm[nMiddle];
    const Complex* pQ = m_Q[nMiddle];
    // The leading pairs' running sums, zero elsewhere, for the neighbourhoods left out.
    Complex lead[kHalf + 2] = {};
    for (int i = 1; i < kHalf; ++i)
        if (m_bReference[i])
            lead[i] = m_PairSum[i];
    for (int j = 0; j <= kHalf; ++j)
    {
        // Leave out the pairs whose noise this bin's shares through the window.
        const Complex own = (j > 0 ? lead[j - 1] : 0.0) + lead[j] + lead[j + 1];
        pSums->pairOwnOut[j] += Times(pQ[j], std::conj(UnitOr1(m_ReferenceSum - own)));
        pSums->pair[j] += Times(pQ[j], uStar);
    }
    const double uRe = u.real(), uIm = u.imag();
    double* pPower = pSums->dPower;
    double* pPowerD = pSums->dPowerD;
    double* pCrossRe = pSums->dCrossDRe;
    double* pCrossIm = pSums->dCrossDIm;
    double* pPredictRe = pSums->dPredictDRe;
    double* pPredictIm = pSums->dPredictDIm;
    // Bin 0 is its own mirror; the others' mirrors run backwards, which the loop keeps
    // free of branches.
    const auto accumulate = [&](int j, int m)
    {
        const double yr = pYRe[j], yi = pYIm[j];
        const double dr = pYdRe[j], di = pYdIm[j];
        const double mr = pYdRe[m], mi = pYdIm[m];
        pPower[j] += yr * yr + yi * yi;
        pPowerD[j] += dr * dr + di * di;
        pCrossRe[j] += yr * dr + yi * di;
        pCrossIm[j] += yi * dr - yr * di;
        // conj(u) y yd(-j)
        const double pr = yr * mr - yi * mi, pi = yr * mi + yi * mr;
        pPredictRe[j] += uRe * pr + uIm * pi;
        pPredictIm[j] += uRe * pi - uIm * pr;
    };
    accumulate(0, 0);
    for (int j = 1; j < kBins; ++j)
        accumulate(j, kBins - j);
    ++pSums->nSegments;
    pSums->dCarrierHz = m_dSegmentHz[nMiddle];
}
