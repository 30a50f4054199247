/*
 * Prints a time from its gmtime_r fields and a fixed month table; a time that cannot be broken
 * down gives a single space.
 */
#include "StatusClock.h"

#include <cstdio>

std::string FormatUtcClock(std::time_t nTime)
{
    // strftime's %b follows LC_TIME; the pane always reads English.
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc = {};
    if (!gmtime_r(&nTime, &utc))
        return " ";
    char szText[64];
    // tm_year counts from 1900, so 101 prints 2001; tm_mon counts from 0, so 2 picks Mar.
    std::snprintf(szText, sizeof szText, " %d %s %04d     %d:%02d:%02d UTC ", utc.tm_mday,
                  kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return szText;
}
