// How the operator set up the picture and the text, found again at the next start: the
// signal picture's level range, span, speed, averaging and peak hold under "Display", the
// text tabs' size under "View/TextSize". Missing or unusable entries leave the view's.
#pragma once

class CTelvaneView;

namespace ViewSettings
{

void Read(CTelvaneView& view);
void Write(const CTelvaneView& view);

} // namespace ViewSettings
