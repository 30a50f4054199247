// How the headless receiver writes the beacon lock once a second (--track): a line of text
// or, with --json, one object of kind "track" between the blocks' objects.
#pragma once

#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

struct STrackLine
{
    std::time_t nTime;                   // when the second ended (UTC)
    double dSeconds;                     // position in the input where the second ended
    bool bLocked;                        // the beacon's carrier is locked
    double dHz;                          // its frequency (meaningful when locked)
    double dSigmaHz;                     // its uncertainty, one standard deviation
    double dCn0DbHz;                     // carrier to noise density; -99 when no carrier shows
    double dEbN0Db;                      // over the last block's length; -99 when no carrier showed
    int nLockToHz;                       // the target the offset is measured from
    const std::string* pInput = nullptr; // the input, when a run has several
    // From I/Q: dHz is the beacon's frequency in the band (at RF, or from the centre) and
    // nLockToHz means nothing; the station's error when it is known, else NaN.
    bool bBand = false;
    double dLoErrorHz = std::numeric_limits<double>::quiet_NaN();
};

// "2026-12-17T02:03:12Z  1600.213 Hz +- 0.004  C/N0 41.9 dB-Hz  locked  +0.213 Hz from 1600";
// from I/Q "... locked" or "... locked  LO error +1234.567 Hz"
void PrintTrackLine(std::FILE* pOut, const STrackLine& track);

// {"kind":"track","time":...,"offset_s":...,"locked":...,"frequency_hz":...,
//  "uncertainty_hz":...,"cn0_dbhz":...,"ebn0_db":...,"lock_to_hz":...,"offset_hz":...}
// with null for what is not measured.
void PrintTrackJson(std::FILE* pOut, const STrackLine& track);
