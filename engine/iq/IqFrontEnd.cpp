/*
 * Turns blocks of I/Q input into passes of real audio, with control and data meeting in the
 * follower. Feed shows each block to the search, then pushes it through the delay line into
 * Process, which mixes, decimates and resamples it; Emit queues the audio and TakePass scales it
 * out. OnSearch and OnTrack add ramps to the follower, and Process reads the mixer's frequency
 * from them. The running sample counts serve as clocks: m_nFed for the newest input, m_nMixed for
 * the mixer, m_nQueueEnd for the audio.
 */
#include "IqFrontEnd.h"

#include "KaiserLowpass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr int kBlock = 1024;                    // samples mixed at one frequency
constexpr double kLowestIntermediate = 16000.0; // the decimator's output rate at least
constexpr double kDecimatorAttenuationDb = 80.0;
constexpr double kRetuneBins = 4.0; // a result this far from the mixer is a beacon elsewhere

// The whole factor that brings nRate to between 16 and 32 kHz (1 below 32 kHz).
int DecimationFactor(int nRate)
{
    // Truncation keeps the decimated rate from falling below 16 kHz: 44100 gives a factor of 2 and
    // 22050 samples/s. The max covers rates under 16000, whose quotient is 0.
    return std::max(1, static_cast<int>(nRate / kLowestIntermediate));
}

// The decimator's low-pass: passes +-kPassHz and stops what would fold back into it.
std::vector<double> DecimatorTaps(int nRate)
{
    const int nFactor = DecimationFactor(nRate);
    if (nFactor == 1)
        return {1.0};
    const double dOutRate = static_cast<double>(nRate) / nFactor;
    // Only what lies within kPassHz of the output rate folds into the passband, so the transition
    // can be wide and the filter short: at 48000 the factor is 3, dStop is 14500 and 21 taps are
    // enough.
    const double dStop = dOutRate - CIqFrontEnd::kPassHz;
    const double dTransition = (dStop - CIqFrontEnd::kPassHz) / nRate;
    const int nTaps = KaiserLength(dTransition, kDecimatorAttenuationDb);
    return KaiserLowpass(nTaps, (CIqFrontEnd::kPassHz + dStop) / 2.0 / nRate,
                         kDecimatorAttenuationDb);
}

// e^{j 2 pi 1600 n / 8000}: the audio's resting frequency is a fifth of its rate.
constexpr int kRestPeriod = 5;
static_assert(CIqFollower::kRestingHz * kRestPeriod == CIqFrontEnd::kOutputRate);

} // namespace

// m_nRate is declared first and so is clamped first; the members after it are sized from the
// clamped rate, not from the argument.
CIqFrontEnd::CIqFrontEnd(int nRate)
    : m_nRate(std::clamp(nRate, kLowestRate, kHighestRate)), m_nMaxFeed(m_nRate / 8),
      m_Search(m_nRate), m_Delay(static_cast<int>(kDelaySeconds * m_nRate)), m_Mixer(m_nRate)
{
    const int nFactor = DecimationFactor(m_nRate);
    m_pDecimator = std::make_unique<CIqDecimator>(DecimatorTaps(m_nRate), nFactor);
    m_pResampler = std::make_unique<CIqResampler>(m_nRate, nFactor, kOutputRate, kPassHz, kStopHz);
    m_dGroupDelaySeconds = m_pDecimator->GroupDelay() / m_nRate;
    m_pDelayed = std::make_unique<std::complex<double>[]>(static_cast<size_t>(m_nMaxFeed));
    m_pMixed = std::make_unique<std::complex<double>[]>(kBlock);
    m_pDecimated = std::make_unique<std::complex<double>[]>(kBlock + 1);
    m_pAudio = std::make_unique<std::complex<double>[]>(kBlock + 2);
    // What one Feed can make, and the passes not yet taken.
    m_nQueueSize = 2 * kPassSamples + m_nMaxFeed * kOutputRate / m_nRate + 2 * kBlock;
    m_pQueue = std::make_unique<double[]>(static_cast<size_t>(m_nQueueSize));
    m_Follower.Retune(0.0, 0.0);
}

CIqFrontEnd::~CIqFrontEnd() = default;

void CIqFrontEnd::Feed(const std::complex<double>* pIn, int nIn)
{
    nIn = std::min(nIn, m_nMaxFeed);
    m_nFed += nIn;
    // The search goes first, so a result found in this block already steers the mixer for the
    // delayed samples processed below. m_nFed must include the block by then, since OnSearch dates
    // the result from it.
    if (m_bSearching && m_Search.Feed(pIn, nIn))
        OnSearch();
    const int nDelayed = m_Delay.Process(pIn, nIn, m_pDelayed.get());
    Process(m_pDelayed.get(), nDelayed);
}

void CIqFrontEnd::OnSearch()
{
    const CIqBandSearch::SResult& found = m_Search.Last();
    if (!found.bFound)
        return;
    // Seen on the newest input, it applies from the oldest the delay line still holds;
    // the spectra it comes from are centred half their span back.
    const double dNow = MixerSeconds();
    const double dSeen = static_cast<double>(m_nFed) / m_nRate -
                         0.5 * CIqBandSearch::kSlots * CIqBandSearch::kSlotSeconds;
    // Both frequencies are compared at the time the spectra were centred on, not at the mixer's
    // time, or a drifting beacon would look displaced. A larger gap starts a new flat ramp and a
    // new fit, as points from the old place would bend the line.
    if (std::fabs(found.dOffsetHz - m_Follower.FrequencyAt(dSeen)) > kRetuneBins * m_Search.BinHz())
    {
        m_Follower.Retune(dNow, found.dOffsetHz);
        m_nFit = 0;
    }
    m_FitSeconds[m_nFit % kFitPoints] = dSeen;
    m_FitHz[m_nFit % kFitPoints] = found.dOffsetHz;
    ++m_nFit;
    const int nPoints = std::min(m_nFit, kFitPoints);
    if (nPoints < kFitPoints / 2)
        return;
    // Least-squares line through the points; the sums do not depend on order, so the ring needs no
    // unwinding. Times 1, 2, 3, 4 with offsets 100, 110, 120, 130 give means 2.5 and 115, a
    // variance of 1.25 and a covariance of 12.5, hence 10 Hz/s.
    double dSumT = 0.0, dSumF = 0.0, dSumTT = 0.0, dSumTF = 0.0;
    for (int n = 0; n < nPoints; ++n)
    {
        dSumT += m_FitSeconds[n];
        dSumF += m_FitHz[n];
        dSumTT += m_FitSeconds[n] * m_FitSeconds[n];
        dSumTF += m_FitSeconds[n] * m_FitHz[n];
    }
    const double dMeanT = dSumT / nPoints;
    const double dMeanF = dSumF / nPoints;
    const double dVarT = dSumTT / nPoints - dMeanT * dMeanT;
    // Without any spread in time there is no slope to divide out; the mixer stays on its present
    // ramp.
    if (dVarT <= 0.0)
        return;
    const double dSlope = std::clamp((dSumTF / nPoints - dMeanT * dMeanF) / dVarT,
                                     -CIqFollower::kMaxSlopeHzPerS, CIqFollower::kMaxSlopeHzPerS);
    m_Follower.Steer(dNow, dMeanF + dSlope * (dNow - dMeanT), dSlope);
}

void CIqFrontEnd::Process(const std::complex<double>* pIn, int nIn)
{
    for (int nAt = 0; nAt < nIn; nAt += kBlock)
    {
        const int nTake = std::min(kBlock, nIn - nAt);
        // On a linear ramp the frequency at the middle is the block's mean, so one fixed frequency
        // turns the phase by the right amount over the block. Ramps are added at m_nMixed, between
        // blocks, so none begins inside one.
        const double dMiddle = (static_cast<double>(m_nMixed) + nTake / 2.0) / m_nRate;
        m_Mixer.Mix(pIn + nAt, nTake, m_Follower.FrequencyAt(dMiddle), m_pMixed.get());
        m_nMixed += nTake;
        const int nDecimated = m_pDecimator->Process(m_pMixed.get(), nTake, m_pDecimated.get());
        const int nAudio = m_pResampler->Process(m_pDecimated.get(), nDecimated, m_pAudio.get());
        Emit(m_pAudio.get(), nAudio);
    }
}

void CIqFrontEnd::Emit(const std::complex<double>* pIn, int nIn)
{
    static const std::complex<double> kRest[kRestPeriod] = {
        std::polar(1.0, 0.0), std::polar(1.0, 2.0 * std::numbers::pi / 5.0),
        std::polar(1.0, 4.0 * std::numbers::pi / 5.0),
        std::polar(1.0, 6.0 * std::numbers::pi / 5.0),
        std::polar(1.0, 8.0 * std::numbers::pi / 5.0)};
    for (int n = 0; n < nIn; ++n)
    {
        if (m_nQueueEnd - m_nQueueStart >= m_nQueueSize)
            break; // a caller that takes no passes loses the newest audio, never memory
        // The phase comes from the running count, so the rotation carries on unbroken from call to
        // call. It moves the passband of +-1500 Hz to 100..3100 Hz, clear of its own mirror image
        // when the real part is taken.
        const int nPhase = static_cast<int>(m_nQueueEnd % kRestPeriod);
        m_pQueue[m_nQueueEnd % m_nQueueSize] = (pIn[n] * kRest[nPhase]).real();
        ++m_nQueueEnd;
    }
}

bool CIqFrontEnd::Finish()
{
    if (m_bFinished)
        return false;
    // The delay line's samples, then zeros until the filters have given the audio of
    // every input sample; a piece at a time, the passes taken between.
    const int nGot = m_Delay.Drain(m_pDelayed.get(), m_nMaxFeed);
    if (nGot > 0)
    {
        Process(m_pDelayed.get(), nGot);
        return true;
    }
    const long long nWanted = m_nFed * kOutputRate / m_nRate;
    // The filters still hold the tail of the input, and zeros push it out. Process advances
    // m_nMixed here but not m_nFed, so the target stays put.
    if (m_nQueueEnd < nWanted)
    {
        std::fill(m_pDelayed.get(), m_pDelayed.get() + m_nMaxFeed, std::complex<double>(0.0));
        Process(m_pDelayed.get(), m_nMaxFeed);
        return true;
    }
    // Cuts off audio made from the surplus zeros, but never goes back behind what was already
    // taken. For 48000 samples at 48000 samples/s, nWanted is 8000 and the loop below adds 192
    // zeros to reach four whole passes.
    m_nQueueEnd = std::max(nWanted, m_nQueueStart);
    while (m_nQueueEnd % kPassSamples != 0)
        m_pQueue[m_nQueueEnd++ % m_nQueueSize] = 0.0;
    m_bFinished = true;
    return true;
}

bool CIqFrontEnd::TakePass(double* pOut)
{
    if (m_nQueueEnd - m_nQueueStart < kPassSamples)
        return false;
    double dEnergy = 0.0;
    for (int n = 0; n < kPassSamples; ++n)
    {
        pOut[n] = m_pQueue[(m_nQueueStart + n) % m_nQueueSize];
        dEnergy += pOut[n] * pOut[n];
    }
    m_nQueueStart += kPassSamples;
    const double dRms = std::sqrt(dEnergy / kPassSamples);
    // The gain is measured on the pass it is applied to. A first RMS of 0.1 sets 10000; 0.05 then
    // comes out at 500 and changes nothing, while 0.02 would give 200 and sets 50000. A silent
    // pass leaves the gain alone.
    if (dRms > 0.0 && (m_dGain == 0.0 || dRms * m_dGain < kLowRms || dRms * m_dGain > kHighRms))
        m_dGain = kTargetRms / dRms;
    for (int n = 0; n < kPassSamples; ++n)
        pOut[n] *= m_dGain;
    return true;
}

void CIqFrontEnd::OnTrack(double dSeconds, bool bLocked, double dAudioHz)
{
    // The follower hears every second, even when the lock has not changed. OffsetHz shifts audio
    // time by the same delay, so both look up the same point on the ramps.
    m_Follower.OnSecond(dSeconds + m_dGroupDelaySeconds, MixerSeconds(), bLocked, dAudioHz);
    // Only a change of lock goes further; otherwise each unlocked second would reset the search
    // before it could gather its spectra.
    if (bLocked == m_bLocked)
        return;
    m_bLocked = bLocked;
    m_bSearching = !bLocked;
    if (m_bSearching)
    {
        m_Search.Reset();
        m_nFit = 0;
    }
}

double CIqFrontEnd::OffsetHz(double dSeconds, double dAudioHz) const
{
    return m_Follower.OffsetHz(dSeconds + m_dGroupDelaySeconds, dAudioHz);
}
