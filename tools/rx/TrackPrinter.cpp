/*
 * Prints one tracker reading as a line of text or as a JSON object. In both, the frequency counts
 * only under lock, and a lock without a positive uncertainty is reported as held. With bBand set,
 * the LO error takes the place of the distance from nLockToHz.
 */
#include "TrackPrinter.h"

#include "BeaconFormat.h"
#include "BlockPrinter.h"

#include <cmath>

namespace
{

// Measured values lie strictly above this; -99.0 itself prints as unknown or null.
constexpr double kNotMeasured = -99.0;

// A number with the given format, or null when not measured.
void PrintJsonNumber(std::FILE* pOut, const char* pKey, const char* pFormat, double dValue,
                     bool bMeasured)
{
    // The leading comma requires a member already written before this one.
    std::fprintf(pOut, ",\"%s\":", pKey);
    if (bMeasured)
        std::fprintf(pOut, pFormat, dValue);
    else
        std::fputs("null", pOut);
}

} // namespace

void PrintTrackLine(std::FILE* pOut, const STrackLine& track)
{
    std::fprintf(pOut, "%s  ", UtcTimestamp(track.nTime).c_str());
    // A second the tracker held the lock through without a measure has no uncertainty.
    if (track.bLocked && track.dSigmaHz > 0.0)
        std::fprintf(pOut, "%.3f Hz +- %.3f", track.dHz, track.dSigmaHz);
    else if (track.bLocked)
        std::fprintf(pOut, "%.3f Hz held", track.dHz);
    else
        std::fputs("no lock", pOut);
    // At the ceiling only a lower bound is printed, the highest Eb/N0 plus the bit rate in dB, and
    // dCn0DbHz is ignored.
    if (track.dEbN0Db >= BeaconFormat::kHighestEbN0Db)
        std::fprintf(pOut, "  C/N0 >%.1f dB-Hz",
                     BeaconFormat::kHighestEbN0Db + BeaconFormat::kBitRateDb);
    else if (track.dCn0DbHz > kNotMeasured)
        std::fprintf(pOut, "  C/N0 %.1f dB-Hz", track.dCn0DbHz);
    else
        std::fputs("  C/N0 unknown", pOut);
    // Without bBand, 1500.250 Hz against an nLockToHz of 1500 ends in "+0.250 Hz from 1500".
    if (track.bLocked && track.bBand)
    {
        std::fputs("  locked", pOut);
        if (!std::isnan(track.dLoErrorHz))
            std::fprintf(pOut, "  LO error %+.3f Hz", track.dLoErrorHz);
        std::fputc('\n', pOut);
    }
    else if (track.bLocked)
        std::fprintf(pOut, "  locked  %+.3f Hz from %d\n", track.dHz - track.nLockToHz,
                     track.nLockToHz);
    else
        std::fputs("  not locked\n", pOut);
}

void PrintTrackJson(std::FILE* pOut, const STrackLine& track)
{
    std::fprintf(pOut, "{\"kind\":\"track\"%s,\"time\":\"%s\",\"offset_s\":%.2f,\"locked\":%s",
                 InputJson(track.pInput).c_str(), UtcTimestamp(track.nTime).c_str(), track.dSeconds,
                 track.bLocked ? "true" : "false");
    PrintJsonNumber(pOut, "frequency_hz", "%.4f", track.dHz, track.bLocked);
    // Under lock, a dSigmaHz of 0 gives null here and "held":true below.
    PrintJsonNumber(pOut, "uncertainty_hz", "%.4f", track.dSigmaHz,
                    track.bLocked && track.dSigmaHz > 0.0);
    if (track.bLocked)
        std::fprintf(pOut, ",\"held\":%s", track.dSigmaHz > 0.0 ? "false" : "true");
    PrintJsonNumber(pOut, "cn0_dbhz", "%.2f", track.dCn0DbHz, track.dCn0DbHz > kNotMeasured);
    PrintJsonNumber(pOut, "ebn0_db", "%.2f", track.dEbN0Db, track.dEbN0Db > kNotMeasured);
    // Unlike the text line, JSON keeps the figure and adds a flag that it is a lower bound.
    if (track.dEbN0Db >= BeaconFormat::kHighestEbN0Db)
        std::fputs(",\"ebn0_above\":true", pOut);
    if (track.bBand)
    {
        // NaN has no form in JSON, so the key is left out; a known error without lock is null.
        if (!std::isnan(track.dLoErrorHz))
            PrintJsonNumber(pOut, "lo_error_hz", "%.4f", track.dLoErrorHz, track.bLocked);
        std::fputs("}\n", pOut);
        return;
    }
    std::fprintf(pOut, ",\"lock_to_hz\":%d", track.nLockToHz);
    PrintJsonNumber(pOut, "offset_hz", "%.4f", track.dHz - track.nLockToHz, track.bLocked);
    std::fputs("}\n", pOut);
}
