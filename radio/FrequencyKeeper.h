// Keeping the radio on frequency: decides, second by second from the beacon lock, when and
// by how much to retune the radio so that the beacon's frequency (its audio's, or from I/Q
// its received one at RF) comes back to its target. A retune is asked for only when the
// beacon has stayed beyond the deadband on confident estimates for kConfidentSeconds in a
// row, never while a block or a coded frame is being read, at most once every
// kMinIntervalS seconds, and by at most the settings' largest step at a time.
#pragma once

#include "BeaconFormat.h"

struct SKeeperSettings
{
    double dTargetHz = BeaconFormat::kRestingFrequencyHz;
    double dDeadbandHz = 3.0;
    // Behind an audio passband a larger step could only come from a wrong measure; from I/Q
    // the beacon is measured across the whole band.
    double dMaxStepHz = 100.0;
};

class CFrequencyKeeper
{
public:
    static constexpr int kConfidentSeconds = 3;
    static constexpr double kMaxSigmaHz = 0.5; // an estimate this uncertain does not count
    static constexpr double kMinIntervalS = 5.0;
    static constexpr double kMaxStepHz = SKeeperSettings{}.dMaxStepHz;
    // A coded frame's 13 s and the idle bytes around it, in seconds of the lock.
    static constexpr int kFrameHoldSeconds = 14;

    explicit CFrequencyKeeper(const SKeeperSettings& settings) : m_Settings(settings) {}

    // One second of the lock, ending at dSeconds of audio. Returns how far to move the
    // beacon's audio frequency down (negative: up) now, or 0.
    double OnSecond(double dSeconds, bool bLocked, double dHz, double dSigmaHz, bool bReadingBlock);

    // A block ended; a coded frame was found (decoded or not). A coded frame cannot be seen
    // while it is read, only at its end. Once the beacon has sent one, another is expected
    // after every block: the radio holds still until it is found, or for kFrameHoldSeconds.
    void OnBlockEnd();
    void OnCodedFrame();

private:
    SKeeperSettings m_Settings;
    int m_nBeyond = 0; // confident seconds in a row beyond the deadband
    double m_dLastRetune = -1e9;
    bool m_bFramesSent = false;
    int m_nHoldSeconds = 0; // seconds still held for a coded frame that may be on the air
};
