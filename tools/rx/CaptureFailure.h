// How the live receiver words a sound card that cannot be used or stops delivering:
// the device's ALSA name, ALSA's own reason and the engine's error text.
#pragma once

#include <string>

// Asks the device again, so that ALSA's reason is at hand ("plughw:32: Invalid
// argument"); pszEngineText is the engine's error text, shown after it on one line.
std::string DescribeCaptureFailure(int nDevice, const char* pszEngineText);
