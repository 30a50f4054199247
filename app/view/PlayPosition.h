// A position in a recording as the operator reads it: "m:ss" below an hour, "h:mm:ss"
// from an hour on, and the pair "12:03 / 2:00:00".
#pragma once

#include <QString>

namespace PlayPosition
{

QString Time(long long nSeconds);

// "position / length"; only the position when the length is not known (0 or less).
QString Text(long long nPositionSeconds, long long nLengthSeconds);

} // namespace PlayPosition
