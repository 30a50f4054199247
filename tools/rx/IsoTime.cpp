/*
 * Parses a date and time by fixed field widths and converts it to UTC seconds and a fraction.
 * ParseIsoTime reads up to the minutes, then the optional seconds, and leaves the rest to
 * ParseZone, which accepts it only if it is used up to its end. The results are written only on
 * success.
 */
#include "IsoTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// The offset from UTC at the end of text in seconds; false if it is malformed.
bool ParseZone(const char* pZone, long* pSeconds)
{
    *pSeconds = 0;
    if (*pZone == '\0' || (pZone[0] == 'Z' && pZone[1] == '\0'))
        return true;
    if (*pZone != '+' && *pZone != '-')
        return false;
    int nHours = 0, nMinutes = 0, nUsed = 0;
    const char* pDigits = pZone + 1;
    // The count from %n enforces full widths: "+1:00" uses 4 characters, not 5, and fails all
    // three forms. The last form clears nMinutes, which a failed attempt before it may have set.
    const bool bRead =
        (std::sscanf(pDigits, "%2d:%2d%n", &nHours, &nMinutes, &nUsed) == 2 && nUsed == 5) ||
        (std::sscanf(pDigits, "%2d%2d%n", &nHours, &nMinutes, &nUsed) == 2 && nUsed == 4) ||
        (std::sscanf(pDigits, "%2d%n", &nHours, &nUsed) == 1 && nUsed == 2 && !(nMinutes = 0));
    // %2d also accepts a sign, so "+-1:00" gets this far with -1 hours and is refused here.
    if (!bRead || pDigits[nUsed] != '\0' || nHours < 0 || nHours > 23 || nMinutes < 0 ||
        nMinutes > 59)
        return false;
    *pSeconds = (*pZone == '-' ? -1 : 1) * (nHours * 3600L + nMinutes * 60L);
    return true;
}

} // namespace

bool ParseIsoTime(const std::string& text, std::time_t* pTime, double* pFraction)
{
    double dFraction = 0.0;
    std::tm fields{};
    char cSeparator = 0;
    int nUsed = 0;
    // The date, separator, hours and minutes take exactly 16 characters; a shorter field such as a
    // one-digit month makes it fewer.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &cSeparator, &fields.tm_hour, &fields.tm_min, &nUsed) != 6 ||
        nUsed != 16 || (cSeparator != 'T' && cSeparator != ' '))
        return false;
    const char* pRest = text.c_str() + nUsed;
    if (*pRest == ':')
    {
        int nSecondsUsed = 0;
        if (std::sscanf(pRest, ":%2d%n", &fields.tm_sec, &nSecondsUsed) != 1 || nSecondsUsed != 3)
            return false;
        pRest += nSecondsUsed;
        if (*pRest == '.' || *pRest == ',')
        {
            const char* pDigits = ++pRest;
            std::string digits = "0.";
            for (; *pRest >= '0' && *pRest <= '9'; ++pRest)
                digits += *pRest;
            if (pRest == pDigits)
                return false;
            // A long row of nines would round to 1.0; the cap keeps the fraction below 1.
            dFraction = std::min(std::strtod(digits.c_str(), nullptr), 0.999999999);
        }
    }
    // What local time is ahead of UTC, subtracted at the end: 03:03+01:00 gives 3600 and so 02:03
    // UTC.
    long nZone = 0;
    if (!ParseZone(pRest, &nZone))
        return false;

    // timegm rewrites fields, so the comparison needs this copy. A second of 60 is carried into
    // the next minute and so refused too.
    const std::tm given = fields;
    // tm counts years from 1900 and months from 0: December 2026 is 126 and 11.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    const std::time_t tUtc = timegm(&fields);
    // timegm normalises 30 February into March: such a date does not exist.
    if (tUtc == static_cast<std::time_t>(-1) || fields.tm_year + 1900 != given.tm_year ||
        fields.tm_mon + 1 != given.tm_mon || fields.tm_mday != given.tm_mday ||
        fields.tm_hour != given.tm_hour || fields.tm_min != given.tm_min ||
        fields.tm_sec != given.tm_sec)
        return false;
    *pTime = tUtc - nZone;
    *pFraction = dFraction;
    return true;
}
