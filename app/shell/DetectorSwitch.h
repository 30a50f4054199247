// The switch between the detectors: on (the default), the coherent detector with the
// differential one beside it; off, the differential detector alone, as the receiver was
// before it had two. Kept as "Receiver/CoherentDetection".
#pragma once

#include "SavedSwitch.h"

class CReceiverSession;

class CDetectorSwitch : public CSavedSwitch
{
public:
    // The session outlives the switch.
    explicit CDetectorSwitch(CReceiverSession& session, QObject* pParent = nullptr);
};
