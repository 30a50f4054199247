// The status bar's clock text: " 7 Mar 2001     9:05:03 UTC " for 7 March 2001 at
// 09:05:03 UTC; no leading zero on the day or the hour, English month abbreviations
// whatever the locale, UTC whatever the time zone.
#pragma once

#include <ctime>
#include <string>

std::string FormatUtcClock(std::time_t nTime);
