// The toolbar's icons, drawn in the palette's own text colour so that they show on a light
// and a dark palette alike (a theme's icons, or the style's fallbacks, are drawn for one of
// them only), at every size and scale the toolbar may ask for.
#pragma once

#include <QIcon>

class QPalette;

namespace ToolbarIcons
{

enum class EGlyph
{
    Start,  // receive from the sound card: a dot
    Stop,   // a square
    Play,   // play a recording: a page with a triangle
    Decode, // decode a recording fast: two triangles
    Repair, // repair weak blocks: a tick
    About   // a question mark in a ring
};

QIcon Make(EGlyph glyph, const QPalette& palette);

} // namespace ToolbarIcons
