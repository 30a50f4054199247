// Times of reception given on the command line: ISO 8601 dates and times.
#pragma once

#include <ctime>
#include <string>

// "2026-12-17T02:03:12Z", "2026-12-17 02:03:12.25", "2026-12-17T03:03+01:00": date, 'T' or
// a blank, hours and minutes, optional seconds with an optional fraction ('.' or ','
// and digits), then 'Z', an offset (+HH:MM, +HHMM, +HH) or nothing for UTC. The whole
// seconds in *pTime, the fraction (0 to under 1) in *pFraction. False for anything else and
// for dates that do not exist.
bool ParseIsoTime(const std::string& text, std::time_t* pTime, double* pFraction);
