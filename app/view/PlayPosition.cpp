/*
 * Formats seconds with whole-number division, leaving the leading unit unpadded and the later ones
 * at two digits.
 */
#include "PlayPosition.h"

QString PlayPosition::Time(long long nSeconds)
{
    // A negative position reads as 0:00.
    if (nSeconds < 0)
        nSeconds = 0;
    const long long nHours = nSeconds / 3600;
    const int nMinutes = static_cast<int>(nSeconds / 60 % 60);
    const int nSecs = static_cast<int>(nSeconds % 60);
    // 3599 gives 59:59; 3600 gives 1:00:00, and 7205 gives 2:00:05.
    if (nHours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(nHours)
            .arg(nMinutes, 2, 10, QLatin1Char('0'))
            .arg(nSecs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(nMinutes).arg(nSecs, 2, 10, QLatin1Char('0'));
}

QString PlayPosition::Text(long long nPositionSeconds, long long nLengthSeconds)
{
    if (nLengthSeconds <= 0)
        return Time(nPositionSeconds);
    return Time(nPositionSeconds) + QStringLiteral(" / ") + Time(nLengthSeconds);
}
