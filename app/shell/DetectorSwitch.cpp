/*
 * Maps the switch's on and off to the session's coherent and differential detectors through a
 * callback handed to CSavedSwitch, together with the texts and the settings key; it keeps no state
 * of its own.
 */
#include "DetectorSwitch.h"

#include "ReceiverSession.h"

namespace
{

const CSavedSwitch::SLook kLook = {
    "&Coherent Detection", "coherentDetection",
    "Track the carrier's phase and decide each bit against it, about 1 dB more sensitive; "
    "off: compare each bit with the one before only",
    "Receiver/CoherentDetection", true};

} // namespace

// Takes effect at once, on both blocks and coded frames.
CDetectorSwitch::CDetectorSwitch(CReceiverSession& session, QObject* pParent)
    : CSavedSwitch(
          kLook,
          [&session](bool bOn)
          { session.SetDetector(bOn ? RX_DETECTOR_COHERENT : RX_DETECTOR_DIFFERENTIAL); },
          pParent)
{
}
