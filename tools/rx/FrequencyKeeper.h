// Keeping the radio on frequency: decides, second by second from the beacon lock, when and
// by how much to retune the radio so that the beacon's audio frequency comes back to its
// target. A retune is asked for only when the beacon has stayed beyond the deadband on
// confident estimates for kConfidentSeconds in a row, never while a block is being read, at
// most once every kMinIntervalS seconds, and by at most kMaxStepHz at a time.
#pragma once

struct SKeeperSettings
{
    double dTargetHz = 1600.0;
    double dDeadbandHz = 3.0;
};

class CFrequencyKeeper
{
public:
    static constexpr int kConfidentSeconds = 3;
    static constexpr double kMaxSigmaHz = 0.5; // an estimate this uncertain does not count
    static constexpr double kMinIntervalS = 5.0;
    static constexpr double kMaxStepHz = 100.0;

    explicit CFrequencyKeeper(const SKeeperSettings& settings) : m_Settings(settings) {}

    // One second of the lock, ending at dSeconds of audio. Returns how far to move the
    // beacon's audio frequency down (negative: up) now, or 0.
    double OnSecond(double dSeconds, bool bLocked, double dHz, double dSigmaHz, bool bReadingBlock);

private:
    SKeeperSettings m_Settings;
    int m_nBeyond = 0; // confident seconds in a row beyond the deadband
    double m_dLastRetune = -1e9;
};
