// How the operator wants the signal picture: the level range its spectrum and waterfall
// span (the waterfall's contrast), the span of frequencies shown around the beacon, the
// waterfall's speed, how many spectra the spectrum line averages, and the peak hold.
#pragma once

namespace DisplaySettings
{

// Levels in dB below the input's full scale, as the spectrum's display values carry them.
inline constexpr double kLowestDb = -80.0;
inline constexpr double kHighestDb = 0.0;
inline constexpr double kNarrowestRangeDb = 10.0;
// Spans in Hz; 0 shows the whole spectrum.
inline constexpr int kSpans[] = {0, 2000, 1000, 500, 200};
// Receive passes (256 ms each) a waterfall row stands for: 4, 2 and 1 rows a second and a
// row every two seconds.
inline constexpr int kPassesPerRow[] = {1, 2, 4, 8};
// Spectra the spectrum line averages; 1 is none.
inline constexpr int kAverages[] = {1, 2, 4, 8, 16};

} // namespace DisplaySettings

struct SDisplaySettings
{
    double dMinDb = DisplaySettings::kLowestDb;
    double dMaxDb = DisplaySettings::kHighestDb;
    int nSpanHz = 0;
    int nPassesPerRow = 1;
    int nAverage = 1;
    bool bPeakHold = false;

    bool operator==(const SDisplaySettings&) const = default;
    // The same settings brought to what the picture can show: levels within -80..0 dB and
    // the floor at least 10 dB under the top (the top stays where it can), and a span,
    // speed and averaging from the lists above (the nearest one).
    SDisplaySettings Valid() const;
};
