// Beacon lock: finds the beacon's carrier anywhere from 300 to 3300 Hz, follows it once a
// second with its uncertainty, and measures its carrier-to-noise density, also where no
// block decodes.
//
// Two stages. While there is no lock, the carrier's shape is searched in a spectrum of
// the tracker's own (CCarrierSearch on CSpectrum in linear mode, fed every pass whether
// or not a host reads the display), and the best centre, when it stands out, points the
// line measurement there. The line measurement (CCarrierLine) then gives the frequency of
// each second to a small fraction of a hertz; a second with the line keeps the lock and
// moves onto it, two seconds without end it. The drift between the seconds' middles
// carries each estimate forward to the end of its second, the time it is reported at.
//
// A frequency the host sets holds: from then on the search looks only within kHoldHz of
// it (of the lock, once there is one), which excludes the carrier's aliases one bit rate
// away and its lobes. Where no carrier locks within the hold for kHoldReleaseSeconds, the
// host has tuned to where the beacon is not, and the whole band is searched again.
//
// One thread feeds the tracker; the host's setting arrives through an atomic word, and each
// second's estimate goes to other threads as a copy under a lock of its own. All
// arrays are allocated at construction; a pass allocates nothing.
//
// While locked, the audio also goes to the signal-quality measurement (SignalQuality.h),
// mixed at the carrier: C/N0 and Eb/N0 from the beacon's whole spectrum, whatever the
// transmitter's filter and the receiver's passband.
#pragma once

#include "CarrierLine.h"
#include "CarrierSearch.h"
#include "SignalQuality.h"
#include "format/BeaconFormat.h"

#include <atomic>
#include <memory>
#include <mutex>

class CSpectrum;

// One second's estimate.
struct SBeaconTrack
{
    double dSeconds = 0.0; // audio time of the estimate since the start: the end of its second
    double dHz = -1.0;     // carrier frequency, -1 when there is no lock
    double dSigmaHz = 0.0; // one standard deviation of dHz; 0 without a lock
    // Carrier power over noise density over the last block's length (kFigureSeconds),
    // dB-Hz, at most CSignalQuality::kHighestCn0DbHz (which means at least that); -99: no
    // carrier.
    double dCn0DbHz = -99.0;
    // The same as Eb/N0, dB, at most CSignalQuality::kHighestEbN0Db; -99: no carrier.
    double dEbN0Db = -99.0;
    bool bLocked = false;
    bool bSignalLevelLow = false; // the input's level is far too low to measure anything
    bool bClipped = false;        // the input reached full scale in this second
};

class CBeaconTracker
{
public:
    static constexpr double kHoldHz = 150.0;
    static constexpr double kHoldReleaseSeconds = 2.0;
    // A shape correlation above this is a carrier worth measuring.
    static constexpr double kSearchScore = 0.3;
    static constexpr double kNearHz = 50.0;
    static constexpr double kSteerMargin = 0.1;
    // Seconds in each second's figures: a block's length. One second alone reads a weak
    // beacon a dB either way; a pass changes its strength over minutes.
    static constexpr int kFigureSeconds = 10;

    CBeaconTracker();
    ~CBeaconTracker();
    CBeaconTracker(const CBeaconTracker&) = delete;
    CBeaconTracker& operator=(const CBeaconTracker&) = delete;

    // A new reception: no lock, nothing measured; a held frequency stays held.
    void Start();

    // The host tuned to nHz: search only near it from the next pass on, in this reception
    // and the next ones. Any thread.
    void HoldAt(int nHz);
    // The host lets go of its frequency: search the whole band from the next pass on, a
    // lock kept. Replaces a hold not yet taken. Any thread.
    void ReleaseHold();

    // One pass of kPassSamples samples on the 16-bit scale. True when a second ended in it;
    // Last() holds its estimate.
    bool Feed(const double* pSamples);

    const SBeaconTrack& Last() const { return m_Last; }
    // The last second's estimate for another thread; false before the first second.
    bool Published(SBeaconTrack* pTrack) const;

    // What the demodulator, now tuned to nTunedHz, should be tuned to: the locked carrier;
    // before a lock, the searched centre when it stands out, lies beyond kNearHz and fits
    // the carrier's shape clearly better (by kSteerMargin) than nTunedHz does; else -1,
    // keep the tuning. A search over the first few spectra places a weak carrier's centre
    // tens of hertz off, or on noise far away, and steering there would cost the first
    // frame, while the demodulator's own loop pulls in from kNearHz. Whole hertz.
    int TuningHz(int nTunedHz) const;

    // The locked carrier in hertz now (carried forward by the drift), or -1.
    double CarrierHz() const { return m_bLocked ? m_dHz : -1.0; }
    // The locked carrier's drift in Hz/s; 0 while it is not known.
    double DriftHzPerS() const { return m_bLocked && m_bHaveDrift ? m_dDriftHzPerS : 0.0; }

    // Eb/N0 in dB over the last dSeconds of audio (a block's or a frame's length, at most
    // CSignalQuality::kSeconds), at most CSignalQuality::kHighestEbN0Db; -99 when the
    // carrier was not measured.
    double EbN0Db(double dSeconds);

    // Seconds of audio fed since Start.
    double Seconds() const;

private:
    void Search();
    void OnSecond();

    double QualityCarrierHz() const;

    std::unique_ptr<CSpectrum> m_pSpectrum;
    std::unique_ptr<CSignalQuality> m_pQuality;
    CCarrierSearch m_Search;
    CCarrierLine m_Line;
    // Set by HoldAt (> 0) and ReleaseHold (kReleaseRequest), taken by the next pass.
    static constexpr int kReleaseRequest = -1;
    std::atomic<int> m_nHoldRequest{0};
    double m_dHoldHz = 0.0;        // 0: search everywhere
    int m_nHeldUnlockedPasses = 0; // passes held without a lock

    bool m_bLocked = false;
    int m_nMisses = 0;
    double m_dHz = -1.0;         // locked carrier at the end of the last second
    double m_dMiddleHz = -1.0;   // the last second's measure at its middle
    double m_dDriftHzPerS = 0.0; // smoothed change between consecutive seconds
    bool m_bHaveDrift = false;
    double m_dCandidateHz = -1.0; // the search's centre when it stands out
    double m_dCandidateScore = 0.0;
    double m_dPeak = 0.0; // largest magnitude in the current second

    SBeaconTrack m_Last;
    mutable std::mutex m_PublishLock;
    SBeaconTrack m_Published;
    bool m_bPublished = false;
};
