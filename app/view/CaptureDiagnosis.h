// How the desktop receiver words a sound card it cannot start on: the ALSA device's name,
// ALSA's own reason and the engine's error text, so that an operator without a radio
// learns what to fix.
#pragma once

#include <QString>

// Asks ALSA once more for the capture device the engine was given (-1: "default", n:
// "plughw:n") and returns e.g. "default: No such file or directory (Bad Device ID, Is
// Soundcard Present?)". engineText is the engine's error text; its line breaks become
// commas.
QString DescribeCaptureFailure(int nDevice, const QString& engineText);
