// Where the I/Q stage's mixer stands over time, and how it follows the beacon.
//
// The mixer's frequency is a chain of ramps: from a time on, a frequency changing at a
// slope. The band search sets a new one flat on the beacon it found. Then, once a second
// while the audio path's tracker is locked, its measure of the carrier (whose resting
// place is kRestingHz) gives the beacon's offset from the centre: the mixer's frequency
// at that time plus the audio's distance from rest. Successive offsets give the drift, and
// the next ramp takes the drift's slope plus the distance from rest (beyond kDeadbandHz)
// spread over kPullSeconds. So the mixer follows continuously: the audio sees the beacon near rest,
// moving slowly and smoothly, never a jump that would cost the demodulator its lock, and
// the offset stays exact because the mixer's own frequency at every moment is known.
//
// Times are seconds of the mixer's input from its first sample. The last kHistory ramps are
// kept, so that the frequency at any time of the look-back is still known.
#pragma once

class CIqFollower
{
public:
    static constexpr double kRestingHz = 1600.0;
    static constexpr double kPullSeconds = 5.0;
    // Within this of rest the audio path is as good as at rest: no pull, so that the audio
    // the tracker measures holds still.
    static constexpr double kDeadbandHz = 25.0;
    static constexpr double kMaxSlopeHzPerS = 100.0;
    static constexpr double kDriftMemorySeconds = 3.0; // offsets further apart start over
    static constexpr int kHistory = 256;

    // The search found the beacon at dHz: from dNow on the mixer stands there, flat.
    void Retune(double dNow, double dHz);

    // Before the tracker locks, the search's own fit of the beacon's course: from dNow on
    // at dHz, changing at dSlope.
    void Steer(double dNow, double dHz, double dSlope) { Add(dNow, dHz, dSlope); }

    // A second of the tracker ended at dSeconds (mixer time); the mixer has reached dNow.
    void OnSecond(double dSeconds, double dNow, bool bLocked, double dAudioHz);

    // The mixer's frequency at dSeconds.
    double FrequencyAt(double dSeconds) const;

    // The beacon's offset from the centre when the audio saw it at dAudioHz at dSeconds.
    double OffsetHz(double dSeconds, double dAudioHz) const
    {
        return FrequencyAt(dSeconds) + dAudioHz - kRestingHz;
    }

    double DriftHzPerS() const { return m_bHaveDrift ? m_dDrift : 0.0; }

private:
    struct SRamp
    {
        double dStart = 0.0;
        double dHz = 0.0;
        double dSlope = 0.0;
    };
    void Add(double dStart, double dHz, double dSlope);

    SRamp m_Ramps[kHistory];
    int m_nRamps = 0; // in all; the newest at (m_nRamps - 1) % kHistory
    bool m_bHavePrevious = false;
    double m_dPreviousSeconds = 0.0;
    double m_dPreviousOffset = 0.0;
    bool m_bHaveDrift = false;
    double m_dDrift = 0.0;
};
