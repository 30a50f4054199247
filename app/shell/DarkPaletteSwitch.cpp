#include "DarkPaletteSwitch.h"

#include "DarkPalette.h"

#include <QApplication>
#include <QWidget>

namespace
{

const CSavedSwitch::SLook kLook = {"&Dark Palette", "darkPalette",
                                   "Light text on dark grey, for the night or a dark desktop",
                                   "View/DarkPalette", false};

// The palette the application had before any switch made it dark: the desktop's.
const QPalette& DesktopPalette()
{
    static const QPalette desktop = QApplication::palette();
    return desktop;
}

} // namespace

CDarkPaletteSwitch::CDarkPaletteSwitch(QWidget* pWindow)
    : CSavedSwitch(
          kLook,
          [pWindow](bool bOn)
          {
              // Taken before the first switch to dark, whatever the switch was left at.
              const QPalette& desktop = DesktopPalette();
              QApplication::setPalette(bOn ? DarkPalette() : desktop);
              // Qt hands a new application palette to existing widgets only once the event
              // loop runs, and the saved state is applied before it does: the window is
              // given the palette itself (an empty one follows the application's again).
              pWindow->setPalette(bOn ? DarkPalette() : QPalette());
          },
          pWindow)
{
}
