// Times of reception given on the command line: ISO 8601 dates and times.
#pragma once

#include <ctime>
#include <string>

// "2026-12-17T02:03:12Z", "2026-12-17 02:03:12", "2026-12-17T03:03+01:00": date, 'T' or a
// blank, hours and minutes, optional seconds, then 'Z', an offset (+HH:MM, +HHMM, +HH) or
// nothing for UTC. False for anything else and for dates that do not exist.
bool ParseIsoTime(const std::string& text, std::time_t* pTime);
