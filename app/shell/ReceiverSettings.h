// What the operator set up and expects to find again at the next start: the four
// receiver switches, the log folder and the tuning, kept in the settings under
// "Receiver". Missing or unusable entries leave the document's and the view's values.
#pragma once

class CTelvaneDoc;
class CTelvaneView;

namespace ReceiverSettings
{

// Into the document's switches and the view's log folder and tuning; the view's check
// boxes follow the document at its next set-up.
void Read(CTelvaneDoc& doc, CTelvaneView& view);

void Write(const CTelvaneDoc& doc, const CTelvaneView& view);

} // namespace ReceiverSettings
