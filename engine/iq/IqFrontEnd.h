// The I/Q stage: complex baseband at any rate from 8 000 to 2 400 000 samples/s in, the
// receiver's audio out, 8000 samples/s with the beacon resting at 1600 Hz as a real
// signal, in passes for the audio receive path, which takes it as it takes a radio's audio.
//
// The input goes to the band search (IqBandSearch.h) as it comes, and through a delay line
// (IqDelayLine.h) to the mixer (IqMixer.h), which the follower (IqFollower.h) steers: onto
// what the search found, then after the audio tracker's measure each second. A decimating
// low-pass (IqDecimator.h) brings it to between 16 and 32 kHz, a resampler (IqResampler.h)
// to 8000 samples/s with a passband of +-kPassHz, and the result, turned up to 1600 Hz,
// gives its real part. The search runs until the audio tracker locks, and again from when
// it loses the beacon (a jump of the down-converter's oscillator). Until the lock its
// results also steer the mixer along a straight line through the last two seconds' of
// them: a beacon drifting fast stays near the audio's rest, where the tracker locks soon.
//
// The level: the first pass with any signal or noise sets a gain that puts the audio at kTargetRms
// on the 16-bit scale; it is set again only when the audio leaves kLowRms..kHighRms.
//
// All arrays are allocated at construction; feeding allocates nothing.
#pragma once

#include "IqBandSearch.h"
#include "IqDecimator.h"
#include "IqDelayLine.h"
#include "IqFollower.h"
#include "IqMixer.h"
#include "IqResampler.h"

#include <complex>
#include <memory>

class CIqFrontEnd
{
public:
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 2400000;
    static constexpr int kOutputRate = 8000;
    static constexpr int kPassSamples = 2048;
    static constexpr double kPassHz = 1500.0;
    static constexpr double kStopHz = 2400.0;
    static constexpr double kDelaySeconds = 1.0;
    static constexpr double kTargetRms = 1000.0;
    static constexpr double kLowRms = 250.0;
    static constexpr double kHighRms = 8000.0;

    // nRate within kLowestRate..kHighestRate.
    explicit CIqFrontEnd(int nRate);
    ~CIqFrontEnd();
    CIqFrontEnd(const CIqFrontEnd&) = delete;
    CIqFrontEnd& operator=(const CIqFrontEnd&) = delete;

    // The most samples one Feed takes: an eighth of a second.
    int MaxFeed() const { return m_nMaxFeed; }

    // nIn (at most MaxFeed()) samples, full scale 1. Take the passes they complete before
    // the next call.
    void Feed(const std::complex<double>* pIn, int nIn);

    // The input ended: what the stage holds goes out, the last pass padded with zeros. A
    // piece at a time: take the passes after each call, until it returns false.
    bool Finish();

    // The oldest complete pass (kPassSamples on the 16-bit scale) into pOut; false when none.
    bool TakePass(double* pOut);

    // The audio tracker's second that ended at dSeconds of audio: locked or not, and where.
    void OnTrack(double dSeconds, bool bLocked, double dAudioHz);

    // The beacon's offset from the centre in Hz when the audio had it at dAudioHz at
    // dSeconds of audio.
    double OffsetHz(double dSeconds, double dAudioHz) const;

    // Whether the band search runs, and its last result.
    bool Searching() const { return m_bSearching; }
    const CIqBandSearch::SResult& LastSearch() const { return m_Search.Last(); }

private:
    void Process(const std::complex<double>* pIn, int nIn); // after the delay line
    void Emit(const std::complex<double>* pIn, int nIn);    // at 8000 samples/s
    void OnSearch();                                        // a search's result
    double MixerSeconds() const { return static_cast<double>(m_nMixed) / m_nRate; }

    int m_nRate;
    int m_nMaxFeed;
    double m_dGroupDelaySeconds; // from the mixer to the audio
    CIqBandSearch m_Search;
    CIqDelayLine m_Delay;
    CIqMixer m_Mixer;
    CIqFollower m_Follower;
    std::unique_ptr<CIqDecimator> m_pDecimator;
    std::unique_ptr<CIqResampler> m_pResampler;
    std::unique_ptr<std::complex<double>[]> m_pDelayed;
    std::unique_ptr<std::complex<double>[]> m_pMixed;
    std::unique_ptr<std::complex<double>[]> m_pDecimated;
    std::unique_ptr<std::complex<double>[]> m_pAudio;
    std::unique_ptr<double[]> m_pQueue; // passes waiting, a ring
    int m_nQueueSize;
    long long m_nQueueStart = 0; // audio samples taken out in passes
    long long m_nQueueEnd = 0;   // audio samples made
    long long m_nMixed = 0;      // input samples through the mixer
    long long m_nFed = 0;        // input samples fed
    bool m_bSearching = true;
    bool m_bLocked = false;
    double m_dGain = 0.0; // 0 until the first pass with a level
    bool m_bFinished = false;
    // The search's last results near where the mixer stands: their times and offsets, for
    // a straight line through them that the mixer follows until the tracker locks.
    static constexpr int kFitPoints = 8;
    double m_FitSeconds[kFitPoints] = {};
    double m_FitHz[kFitPoints] = {};
    int m_nFit = 0;
};
