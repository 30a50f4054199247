#include "CarrierLine.h"
#include "spectrum/ComplexProduct.h"
#include "spectrum/DoublePair.h"

#include "SplitPhaseSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace
{

using Complex = std::complex<double>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kTaps = 41;
constexpr int kSampleRateHz = CCarrierLine::kSampleRate;
// Samples between two settings of the oscillator's phasor from its phase.
constexpr int kPhasorResync = 32;
constexpr double kCutoffHz = 900.0;
constexpr double kBasebandRate = static_cast<double>(CCarrierLine::kBasebandSamples);
constexpr double kLineRate = static_cast<double>(CCarrierLine::kLineSamples);
constexpr double kGridStepHz = 0.25;
constexpr int kGridPoints = static_cast<int>(kLineRate / kGridStepHz);
static_assert(kGridPoints * kGridStepHz == kLineRate, "the grid fits the line's rate");
// Grid points whose transform comes this close to the highest are evaluated again as
// LinePower does, so that rounding never picks a different point than the direct sum.
constexpr double kGridTieRatio = 1e-9;
// Repeats of the averaged line tried either side: z^2 at 2000 samples/s spans +-1000 Hz.
constexpr int kAliasesEachSide = 2;
// The periodogram's maximum over noise alone, in units of the mean power, stays below
// this but for a chance of about 1e-7 a second.
constexpr double kDetectRatio = 20.0;

// sum_k p[k] rotor step^k over nCount values, the rotor turned by the step as it goes:
// Times written out on pairs (real, imaginary), the same products summed in the same
// order. A product a b is (a.re, a.re) (b.re, b.im) + (a.im, a.im) (-b.im, b.re), and
// the negation is exact, so the step's second pair is made once.
Complex RotatedSum(const Complex* p, int nCount, Complex rotor, Complex step)
{
    const double* pValues = reinterpret_cast<const double*>(p);
    const DoublePair turn = {step.real(), step.imag()};
    const DoublePair turnCrossed = {-step.imag(), step.real()};
    DoublePair sum = {0.0, 0.0}, turned = {rotor.real(), rotor.imag()};
    for (int k = 0; k < nCount; ++k)
    {
        const DoublePair crossed = {-turned[1], turned[0]};
        sum += pValues[2 * k] * turned + pValues[2 * k + 1] * crossed;
        turned = turned[0] * turn + turned[1] * turnCrossed;
    }
    return Complex(sum[0], sum[1]);
}

// Time of baseband sample n from the middle of the second, in seconds.
double BasebandTime(double n)
{
    return (n - (CCarrierLine::kBasebandSamples - 1) / 2.0) / kBasebandRate;
}

// The low-pass and what follows from it, the same for every measurement: built once.
struct SLowpassTables
{
    double taps[kTaps];             // unit gain at 0 Hz
    double tapPairs[2 * kTaps];     // each tap twice: for the real and imaginary parts
    double dTapPower = 0.0;         // sum of squared taps
    double response[kSampleRateHz]; // power response at each whole hertz from -4000
    double dSignalFraction = 1.0;   // the beacon's power that the low-pass keeps
};

const SLowpassTables& LowpassTables()
{
    static const std::unique_ptr<const SLowpassTables> pTables = []
    {
        auto p = std::make_unique<SLowpassTables>();
        // Blackman-windowed sinc: passes the beacon's two lobes, stops above about 1400 Hz.
        double dSum = 0.0;
        for (int k = 0; k < kTaps; ++k)
        {
            const double m = k - (kTaps - 1) / 2.0;
            const double dSinc = m == 0.0 ? 2.0 * kCutoffHz / kSampleRateHz
                                          : std::sin(kTwoPi * kCutoffHz / kSampleRateHz * m) /
                                                (std::numbers::pi * m);
            const double dWindow = 0.42 - 0.5 * std::cos(kTwoPi * k / (kTaps - 1)) +
                                   0.08 * std::cos(2.0 * kTwoPi * k / (kTaps - 1));
            p->taps[k] = dSinc * dWindow;
            dSum += p->taps[k];
        }
        for (int k = 0; k < kTaps; ++k)
        {
            p->taps[k] /= dSum;
            p->dTapPower += p->taps[k] * p->taps[k];
            p->tapPairs[2 * k] = p->tapPairs[2 * k + 1] = p->taps[k];
        }
        // The beacon's power that the low-pass keeps: its density weighted by the response.
        double dKept = 0.0, dAll = 0.0;
        for (int nHz = -kSampleRateHz / 2; nHz < kSampleRateHz / 2; ++nHz)
        {
            Complex response = 0.0;
            for (int k = 0; k < kTaps; ++k)
                response += p->taps[k] * std::polar(1.0, -kTwoPi * nHz * k / kSampleRateHz);
            p->response[nHz + kSampleRateHz / 2] = std::norm(response);
            const double dDensity = SplitPhaseDensity(nHz);
            dKept += dDensity * p->response[nHz + kSampleRateHz / 2];
            dAll += dDensity;
        }
        p->dSignalFraction = dKept / dAll;
        return p;
    }();
    return *pTables;
}

} // namespace

CCarrierLine::CCarrierLine()
    : m_pLine(std::make_unique<Complex[]>(2 * kTaps)),
      m_pBaseband(std::make_unique<Complex[]>(kBasebandSamples)),
      m_pBasebandSquared(std::make_unique<Complex[]>(kBasebandSamples)),
      m_pSquared(std::make_unique<Complex[]>(kLineSamples)), m_GridFft(kGridPoints),
      m_pGrid(std::make_unique<Complex[]>(kGridPoints))
{
    const SLowpassTables& lowpass = LowpassTables();
    m_pTapPairs = lowpass.tapPairs;
    m_pResponse = lowpass.response;
    m_dTapPower = lowpass.dTapPower;
    m_dSignalFraction = lowpass.dSignalFraction;
    Start(BeaconFormat::kRestingFrequencyHz);
}

CCarrierLine::~CCarrierLine() = default;

void CCarrierLine::Start(double dReferenceHz)
{
    m_nSamplesFed = 0;
    m_dPhase = 0.0;
    for (int k = 0; k < 2 * kTaps; ++k)
        m_pLine[k] = 0.0;
    m_nLineIdx = 0;
    m_Last = SCarrierMeasure();
    Restart(dReferenceHz);
}

void CCarrierLine::Restart(double dReferenceHz)
{
    SetReference(dReferenceHz);
    m_nBaseband = 0;
    m_nPhaseOfFour = 0;
}

void CCarrierLine::SetReference(double dReferenceHz)
{
    m_dReferenceHz = dReferenceHz;
    m_dPhaseStep = kTwoPi * dReferenceHz / kSampleRate;
    m_dStepCos = std::cos(m_dPhaseStep);
    m_dStepSin = std::sin(m_dPhaseStep);
    m_nSinceResync = 0;
    if (std::fabs(dReferenceHz - m_dImageReferenceHz) < 1.0)
        return;
    // The image sits at minus twice the reference in the baseband, and, the audio being
    // sampled, at that plus every multiple of the sample rate.
    m_dImageReferenceHz = dReferenceHz;
    double dImage = 0.0, dAll = 0.0;
    for (int nHz = -kSampleRate / 2; nHz < kSampleRate / 2; ++nHz)
    {
        double dDensity = 0.0;
        for (int k = -2; k <= 2; ++k)
            dDensity += SplitPhaseDensity(nHz + 2.0 * dReferenceHz + k * kSampleRate);
        dImage += dDensity * m_pResponse[nHz + kSampleRate / 2];
        dAll += SplitPhaseDensity(nHz);
    }
    m_dImageFraction = dImage / dAll / m_dSignalFraction;
}

bool CCarrierLine::Feed(const double* pSamples, int nSamples)
{
    // The oscillator and the delay line's place are kept in locals through the loop: the
    // stores into the delay line might otherwise alias them, and every sample would read
    // them again. They go back into the members before a second's measure, which moves
    // the reference, and are read again after it.
    double dPhase = m_dPhase, dCos = m_dCos, dSin = m_dSin;
    double dPhaseStep = m_dPhaseStep, dStepCos = m_dStepCos, dStepSin = m_dStepSin;
    int nSinceResync = m_nSinceResync, nLineIdx = m_nLineIdx, nPhaseOfFour = m_nPhaseOfFour;
    double* const pDelay = reinterpret_cast<double*>(m_pLine.get());
    const double* const pTapPairs = m_pTapPairs;
    bool bEnded = false;
    for (int n = 0; n < nSamples; ++n)
    {
        dPhase += dPhaseStep;
        if (dPhase > kTwoPi)
            dPhase -= kTwoPi;
        // The oscillator's cosine and sine rotate a unit phasor, set from the phase itself
        // every kPhasorResync samples so that it never strays by more than a few units in
        // the last place.
        if (nSinceResync == 0)
        {
            dCos = std::cos(dPhase);
            dSin = std::sin(dPhase);
        }
        else
            RotatePhasor(dCos, dSin, dStepCos, dStepSin);
        if (++nSinceResync == kPhasorResync)
            nSinceResync = 0;
        // Twice the mixed sample, so that the baseband carries the carrier's amplitude.
        const double dTwice = 2.0 * pSamples[n];
        const DoublePair mixed = {dTwice * dCos, dTwice * -dSin};
        std::memcpy(pDelay + 2 * nLineIdx, &mixed, sizeof(mixed));
        std::memcpy(pDelay + 2 * (nLineIdx + kTaps), &mixed, sizeof(mixed));
        if (++nLineIdx == kTaps)
            nLineIdx = 0;
        if (++nPhaseOfFour < kDecimation)
            continue;
        nPhaseOfFour = 0;

        // The taps are symmetric, so the delay line may be read oldest first.
        // Real and imaginary parts summed together, each in the same order as alone.
        const double* pLine = pDelay + 2 * nLineIdx;
        DoublePair sum = {0.0, 0.0};
#pragma GCC unroll 41
        for (int k = 0; k < kTaps; ++k)
            sum += LoadPair(pTapPairs + 2 * k) * LoadPair(pLine + 2 * k);
        m_pBaseband[m_nBaseband++] = Complex(sum[0], sum[1]);
        if (m_nBaseband == kBasebandSamples)
        {
            m_dPhase = dPhase;
            m_dCos = dCos;
            m_dSin = dSin;
            m_nSinceResync = nSinceResync;
            m_Last.nEndSample = m_nSamplesFed + n + 1;
            Measure();
            m_nBaseband = 0;
            bEnded = true;
            dPhaseStep = m_dPhaseStep;
            dStepCos = m_dStepCos;
            dStepSin = m_dStepSin;
            nSinceResync = m_nSinceResync;
        }
    }
    m_nSamplesFed += nSamples;
    m_dPhase = dPhase;
    m_dCos = dCos;
    m_dSin = dSin;
    m_nSinceResync = nSinceResync;
    m_nLineIdx = nLineIdx;
    m_nPhaseOfFour = nPhaseOfFour;
    return bEnded;
}

double CCarrierLine::LinePower(double dHz) const
{
    // The line samples sit at the middles of their averaging spans.
    const Complex step = std::polar(1.0, -kTwoPi * dHz / kLineRate);
    const Complex rotor = std::polar(1.0, -kTwoPi * dHz * BasebandTime((kLineAverage - 1) / 2.0));
    return std::norm(RotatedSum(m_pSquared.get(), kLineSamples, rotor, step));
}

double CCarrierLine::GridPeakHz()
{
    // |sum_k z_k e^{-j 2 pi f k / kLineRate}|^2 at f = m kGridStepHz is the zero-padded
    // transform's bin m (the rotor's start turns the sum, not its size). The grid runs
    // from -kLineRate / 2 up, excluding both ends.
    for (int k = 0; k < kLineSamples; ++k)
        m_pGrid[k] = m_pSquared[k];
    for (int k = kLineSamples; k < kGridPoints; ++k)
        m_pGrid[k] = 0.0;
    m_GridFft.Transform(m_pGrid.get(), m_pGrid.get());
    const auto gridHz = [](int i) { return (i - kGridPoints / 2) * kGridStepHz; };
    const auto binOf = [](int i) { return (i + kGridPoints / 2) % kGridPoints; };
    double dTop = 0.0;
    for (int i = 1; i < kGridPoints; ++i)
        dTop = std::max(dTop, std::norm(m_pGrid[binOf(i)]));
    // The first of the highest points, lowest frequency first, measured as LinePower does.
    double dBestHz = 0.0, dBest = -1.0;
    for (int i = 1; i < kGridPoints; ++i)
    {
        if (std::norm(m_pGrid[binOf(i)]) < dTop * (1.0 - kGridTieRatio))
            continue;
        const double dPower = LinePower(gridHz(i));
        if (dPower > dBest)
        {
            dBest = dPower;
            dBestHz = gridHz(i);
        }
    }
    return dBestHz;
}

double CCarrierLine::ResolveAlias(double dAveragedHz) const
{
    double dBestHz = dAveragedHz, dBest = -1.0;
    for (int k = -kAliasesEachSide; k <= kAliasesEachSide; ++k)
    {
        const double dHz = dAveragedHz + k * kLineRate;
        const Complex step = std::polar(1.0, -kTwoPi * dHz / kBasebandRate);
        const Complex rotor = std::polar(1.0, -kTwoPi * dHz * BasebandTime(0.0));
        const Complex sum = RotatedSum(m_pBasebandSquared.get(), kBasebandSamples, rotor, step);
        if (std::norm(sum) > dBest)
        {
            dBest = std::norm(sum);
            dBestHz = dHz;
        }
    }
    return dBestHz;
}

void CCarrierLine::Measure()
{
    SCarrierMeasure& m = m_Last;
    m.dReferenceHz = m_dReferenceHz;

    double dTotal = 0.0;
    for (int k = 0; k < kLineSamples; ++k)
    {
        Complex sum = 0.0;
        for (int i = 0; i < kLineAverage; ++i)
        {
            const int n = k * kLineAverage + i;
            m_pBasebandSquared[n] = Times(m_pBaseband[n], m_pBaseband[n]);
            sum += m_pBasebandSquared[n];
        }
        m_pSquared[k] = sum / static_cast<double>(kLineAverage);
        dTotal += std::norm(m_pSquared[k]);
    }
    dTotal /= kLineSamples;

    // The line's frequency: the periodogram's highest point on a grid finer than its
    // main lobe (1 Hz wide), then a golden-section search around it.
    const double dBestHz = GridPeakHz();
    const double dGolden = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = dBestHz - kGridStepHz, b = dBestHz + kGridStepHz;
    double c = b - dGolden * (b - a), d = a + dGolden * (b - a);
    double dPc = LinePower(c), dPd = LinePower(d);
    for (int i = 0; i < 30; ++i)
    {
        if (dPc > dPd)
        {
            b = d;
            d = c;
            dPd = dPc;
            c = b - dGolden * (b - a);
            dPc = LinePower(c);
        }
        else
        {
            a = c;
            c = d;
            dPc = dPd;
            d = a + dGolden * (b - a);
            dPd = LinePower(d);
        }
    }
    const double dAveragedHz = (a + b) / 2.0;
    const double dLine =
        LinePower(dAveragedHz) / (static_cast<double>(kLineSamples) * kLineSamples);
    // The averaged line repeats every kLineSamples hertz; z^2 itself tells which repeat is
    // the line, out to the edges of the baseband.
    const double dLineHz = ResolveAlias(dAveragedHz);
    const double dRest = dTotal - dLine > dTotal * 1e-12 ? dTotal - dLine : dTotal * 1e-12;
    const double dSnr = dLine / dRest;
    m.bLine = dSnr * kLineSamples >= kDetectRatio && std::fabs(dLineHz) / 2.0 <= kCaptureHz;
    m.dHz = m_dReferenceHz + dLineHz / 2.0;
    // Cramer-Rao bound of a tone's frequency at the line's signal to noise, halved.
    const double dN = kLineSamples;
    const double dVar =
        6.0 / (kTwoPi * kTwoPi * dSnr * dN * (dN * dN - 1.0)) * kLineRate * kLineRate;
    m.dSigmaHz = std::sqrt(dVar) / 2.0;

    // The carrier's phase through the second: the line's phase over each segment, unwrapped
    // and halved, interpolated between segment middles, beside the line's own turning.
    double dSegPhase[kPhaseSegments];
    double dSegTime[kPhaseSegments];
    constexpr int kPerSegment = kLineSamples / kPhaseSegments;
    for (int s = 0; s < kPhaseSegments; ++s)
    {
        Complex sum = 0.0;
        for (int i = 0; i < kPerSegment; ++i)
        {
            const int k = s * kPerSegment + i;
            const double t = BasebandTime(k * kLineAverage + (kLineAverage - 1) / 2.0);
            sum += Times(m_pSquared[k], UnitPhasor(-kTwoPi * dLineHz * t));
        }
        double dPhase = std::arg(sum);
        if (s > 0)
        {
            while (dPhase - dSegPhase[s - 1] > std::numbers::pi)
                dPhase -= kTwoPi;
            while (dPhase - dSegPhase[s - 1] < -std::numbers::pi)
                dPhase += kTwoPi;
        }
        dSegPhase[s] = dPhase;
        dSegTime[s] = BasebandTime((s + 0.5) * kPerSegment * kLineAverage - 0.5);
    }
    // The phase runs straight within a segment (and before the first middle and after the
    // last): there a phasor turned from sample to sample follows it, set from the phase
    // itself at each bend and every kPhasorResync samples.
    double dPower = 0.0, dQuadrature = 0.0;
    int s = 0;
    int nStretch = -1; // the straight stretch the phasor turns in: 3 s, + 1 or 2 clamped
    int nSinceResync = 0;
    Complex phasor, turn;
    for (int n = 0; n < kBasebandSamples; ++n)
    {
        const double t = BasebandTime(n);
        while (s < kPhaseSegments - 2 && t > dSegTime[s + 1])
            ++s;
        double dFrac = (t - dSegTime[s]) / (dSegTime[s + 1] - dSegTime[s]);
        int nThisStretch = 3 * s;
        if (dFrac < 0.0 && s == 0)
        {
            dFrac = 0.0;
            nThisStretch += 1;
        }
        if (dFrac > 1.0)
        {
            dFrac = 1.0;
            nThisStretch += 2;
        }
        const double dLinePhase = dSegPhase[s] + dFrac * (dSegPhase[s + 1] - dSegPhase[s]);
        const double dCarrierPhase = 0.5 * (kTwoPi * dLineHz * t + dLinePhase);
        if (nThisStretch != nStretch)
        {
            const double dLineSlope = nThisStretch % 3 != 0 ? 0.0
                                                            : (dSegPhase[s + 1] - dSegPhase[s]) /
                                                                  (dSegTime[s + 1] - dSegTime[s]);
            turn = UnitPhasor(-0.5 * (kTwoPi * dLineHz + dLineSlope) / kBasebandRate);
            nStretch = nThisStretch;
            nSinceResync = 0;
        }
        if (nSinceResync == 0)
            phasor = UnitPhasor(-dCarrierPhase);
        else
            phasor = Times(phasor, turn);
        if (++nSinceResync == kPhasorResync)
            nSinceResync = 0;
        const Complex z = Times(m_pBaseband[n], phasor);
        dPower += std::norm(z);
        dQuadrature += z.imag() * z.imag();
    }
    dPower /= kBasebandSamples;
    // Twice the quadrature is the noise and the image; the rest is the carrier.
    const double dQuadratureTwice = 2.0 * dQuadrature / kBasebandSamples;
    double dCarrier = dPower > dQuadratureTwice ? dPower - dQuadratureTwice : 0.0;
    // Never quite 0: a clean recording's noise is below what this can tell.
    double dNoise = dQuadratureTwice - m_dImageFraction * dCarrier;
    if (dNoise < 1e-7 * dPower)
        dNoise = 1e-7 * dPower;
    if (!m.bLine)
    {
        // No carrier to follow: the phase track fits the noise, and all the power is noise.
        dCarrier = 0.0;
        dNoise = dPower;
    }
    // Baseband powers to the real audio's: the mixing doubled the amplitude, the noise's
    // complex density is twice N0 over the low-pass's bandwidth of kSampleRate x tap power.
    m.dCarrierPower = dCarrier / (2.0 * m_dSignalFraction);
    m.dNoiseDensity = dNoise / (2.0 * kSampleRate * m_dTapPower);

    if (m.bLine)
        SetReference(m.dHz);
}
