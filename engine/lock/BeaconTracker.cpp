#include "BeaconTracker.h"

#include "spectrum/Spectrum.h"

#include <cmath>

namespace
{

constexpr int kSearchAverage = 16;   // spectra in the search's average: two seconds
constexpr int kMissesToLose = 2;     // seconds without the line that end a lock
constexpr double kDriftWeight = 0.3; // of a new second's change in the drift
// The drift is believed only while the seconds agree within this; a jump of the
// carrier (a retuned radio) restarts it.
constexpr double kDriftLimitHzPerS = 20.0;
constexpr double kClipLevel = 32767.0 * 0.99;
constexpr double kLowestRms = 5.0; // 16-bit units: below this the level is far too low

} // namespace

CBeaconTracker::CBeaconTracker()
    : m_pSpectrum(std::make_unique<CSpectrum>()), m_pQuality(std::make_unique<CSignalQuality>())
{
    // Linear values: the fourth root of each bin's power, which the search's shape expects.
    m_pSpectrum->SetParams(kSearchAverage, 1.0, 0);
    Start();
}

CBeaconTracker::~CBeaconTracker() = default;

void CBeaconTracker::Start()
{
    // A frequency the host set holds across receptions, as the demodulator's tuning does.
    m_pSpectrum->Clear();
    m_bLocked = false;
    m_nMisses = 0;
    m_dHz = m_dMiddleHz = m_dCandidateHz = -1.0;
    m_dDriftHzPerS = 0.0;
    m_bHaveDrift = false;
    m_dPeak = 0.0;
    m_pQuality->Start();
    m_Last = SBeaconTrack();
    std::lock_guard<std::mutex> lock(m_PublishLock);
    m_Published = m_Last;
    m_bPublished = false;
    m_Line.Start(BeaconFormat::kRestingFrequencyHz);
}

void CBeaconTracker::HoldAt(int nHz)
{
    m_nHoldRequest.store(nHz > 0 ? nHz : 0);
}

void CBeaconTracker::ReleaseHold()
{
    m_nHoldRequest.store(kReleaseRequest);
}

double CBeaconTracker::Seconds() const
{
    return static_cast<double>(m_Line.SamplesFed()) / BeaconFormat::kSampleRate;
}

bool CBeaconTracker::Feed(const double* pSamples)
{
    const int nHold = m_nHoldRequest.exchange(0);
    if (nHold > 0)
    {
        // The host's frequency replaces the lock: measure there from now on.
        m_dHoldHz = nHold;
        m_bLocked = false;
        m_bHaveDrift = false;
        m_dMiddleHz = -1.0;
        m_dCandidateHz = -1.0;
        m_Line.Restart(nHold);
        m_nHeldUnlockedPasses = 0;
    }
    else if (nHold == kReleaseRequest)
        m_dHoldHz = 0.0;
    if (m_dHoldHz > 0.0 && !m_bLocked &&
        ++m_nHeldUnlockedPasses * BeaconFormat::kPassMs >= kHoldReleaseSeconds * 1000.0)
        m_dHoldHz = 0.0;
    if (m_bLocked)
        m_nHeldUnlockedPasses = 0;

    m_pSpectrum->AnalyseBlock(pSamples);
    m_pSpectrum->AnalyseBlock(pSamples + CSpectrum::kBlockSamples);
    for (int n = 0; n < BeaconFormat::kPassSamples; ++n)
    {
        const double dMagnitude = std::fabs(pSamples[n]);
        if (dMagnitude > m_dPeak)
            m_dPeak = dMagnitude;
    }
    if (!m_bLocked)
        Search();
    m_pQuality->Feed(pSamples, BeaconFormat::kPassSamples, QualityCarrierHz());

    const bool bSecond = m_Line.Feed(pSamples, BeaconFormat::kPassSamples);
    if (bSecond)
        OnSecond();
    return bSecond;
}

double CBeaconTracker::QualityCarrierHz() const
{
    if (!m_bLocked || m_dHz <= 0.0)
        return -1.0;
    // The carrier now, from the last second's end along the drift: the middle of this pass.
    const double dSince = (static_cast<double>(m_Line.SamplesFed() - m_Line.Last().nEndSample) +
                           BeaconFormat::kPassSamples / 2.0) /
                          BeaconFormat::kSampleRate;
    return m_dHz + DriftHzPerS() * dSince;
}

void CBeaconTracker::Search()
{
    const double dLow = m_dHoldHz > 0.0 ? m_dHoldHz - kHoldHz : CCarrierSearch::kLowestHz;
    const double dHigh = m_dHoldHz > 0.0 ? m_dHoldHz + kHoldHz : CCarrierSearch::kHighestHz;
    const CCarrierSearch::SResult found = m_Search.Search(m_pSpectrum->AverageBins(), dLow, dHigh);
    m_dCandidateHz = found.dScore >= kSearchScore ? found.dHz : -1.0;
    m_dCandidateScore = found.dScore;
    // A centre the line measurement cannot see from where it is: point it there at once
    // rather than at the next second.
    if (m_dCandidateHz > 0.0 &&
        std::fabs(m_dCandidateHz - m_Line.ReferenceHz()) > 0.5 * CCarrierLine::kCaptureHz)
        m_Line.Restart(m_dCandidateHz);
}

void CBeaconTracker::OnSecond()
{
    const SCarrierMeasure& m = m_Line.Last();
    SBeaconTrack& t = m_Last;
    t = SBeaconTrack();
    t.dSeconds = static_cast<double>(m.nEndSample) / BeaconFormat::kSampleRate;

    m_pQuality->EndSecond();

    const double dRms =
        std::sqrt(m.dNoiseDensity * BeaconFormat::kSampleRate / 2.0 + m.dCarrierPower);
    t.bSignalLevelLow = dRms < kLowestRms;
    t.bClipped = m_dPeak >= kClipLevel;
    m_dPeak = 0.0;

    // A line is taken for the beacon's where the spectrum has the carrier's shape: a
    // steady tone would square to a line too. Once locked, the line alone keeps the lock,
    // since data far from random (long runs of one byte) blur the shape for seconds.
    const bool bCarrier =
        m.bLine && (m_dHoldHz <= 0.0 || std::fabs(m.dHz - m_dHoldHz) <= kHoldHz) &&
        (m_bLocked || m_Search.Score(m_pSpectrum->AverageBins(), m.dHz) >= kSearchScore);
    if (bCarrier)
    {
        if (m_dMiddleHz > 0.0)
        {
            const double dChange = m.dHz - m_dMiddleHz;
            if (std::fabs(dChange) > kDriftLimitHzPerS)
                m_bHaveDrift = false;
            else if (!m_bHaveDrift)
            {
                m_dDriftHzPerS = dChange;
                m_bHaveDrift = true;
            }
            else
                m_dDriftHzPerS += kDriftWeight * (dChange - m_dDriftHzPerS);
        }
        m_dMiddleHz = m.dHz;
        m_bLocked = true;
        m_nMisses = 0;
        // From the second's middle to its end.
        m_dHz = m.dHz + (m_bHaveDrift ? 0.5 * m_dDriftHzPerS : 0.0);
        if (m_dHoldHz > 0.0)
            m_dHoldHz = m_dHz;
        t.dSigmaHz = m.dSigmaHz;
    }
    else if (m_bLocked && ++m_nMisses < kMissesToLose)
    {
        // One second lost: keep the lock, no measure this second.
        m_dMiddleHz = -1.0;
        t.dSigmaHz = 0.0;
    }
    else
    {
        m_bLocked = false;
        m_bHaveDrift = false;
        m_dMiddleHz = -1.0;
    }
    t.bLocked = m_bLocked;
    t.dHz = m_bLocked ? m_dHz : -1.0;
    if (!m_bLocked)
        t.dSigmaHz = 0.0;
    if (m_bLocked)
    {
        t.dCn0DbHz = m_pQuality->Cn0DbHz(kFigureSeconds);
        t.dEbN0Db = t.dCn0DbHz > CSignalQuality::kNotMeasured
                        ? t.dCn0DbHz - CSignalQuality::kBitsPerSecondDb
                        : CSignalQuality::kNotMeasured;
    }

    std::lock_guard<std::mutex> lock(m_PublishLock);
    m_Published = t;
    m_bPublished = true;
}

bool CBeaconTracker::Published(SBeaconTrack* pTrack) const
{
    std::lock_guard<std::mutex> lock(m_PublishLock);
    *pTrack = m_Published;
    return m_bPublished;
}

int CBeaconTracker::TuningHz(int nTunedHz) const
{
    if (m_bLocked)
        return m_dHz > 0.0 ? static_cast<int>(std::lround(m_dHz)) : -1;
    if (m_dCandidateHz <= 0.0 || std::fabs(m_dCandidateHz - nTunedHz) <= kNearHz)
        return -1;
    const double dTunedScore = m_Search.Score(m_pSpectrum->AverageBins(), nTunedHz);
    return m_dCandidateScore >= dTunedScore + kSteerMargin
               ? static_cast<int>(std::lround(m_dCandidateHz))
               : -1;
}

double CBeaconTracker::EbN0Db(double dSeconds)
{
    return m_pQuality->EbN0Db(static_cast<int>(std::lround(dSeconds)));
}
