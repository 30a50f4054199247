// The window's dark palette, for a receiver watched at night or on a dark desktop: light
// text on dark grey, the picture's own colours unchanged.
#pragma once

#include <QPalette>

QPalette DarkPalette();
