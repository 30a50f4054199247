// View > Dark Palette: the whole window in light text on dark grey (the desktop's own
// palette when off), kept as "View/DarkPalette". The toolbar's icons follow the palette.
#pragma once

#include "SavedSwitch.h"

class QWidget;

class CDarkPaletteSwitch : public CSavedSwitch
{
public:
    // pWindow is the main window, turned at once; windows opened later (dialogs) take the
    // application's palette. The desktop's palette is the application's at the first switch.
    explicit CDarkPaletteSwitch(QWidget* pWindow);
};
