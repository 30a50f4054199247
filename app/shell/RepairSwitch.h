// The switch for the repair of weak blocks: off unless the operator turned it on in an
// earlier run; kept as "Receiver/RepairWeakBlocks".
#pragma once

#include "SavedSwitch.h"

class CReceiverSession;

class CRepairSwitch : public CSavedSwitch
{
public:
    // Single flips and pairs of the least reliable decisions, as the headless receiver's
    // plain --repair asks for.
    static constexpr int kRepairLevel = 2;

    // The session outlives the switch.
    explicit CRepairSwitch(CReceiverSession& session, QObject* pParent = nullptr);
};
