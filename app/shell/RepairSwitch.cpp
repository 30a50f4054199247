/*
 * Ties a saved switch to the session's repair level, kRepairLevel or 0. The base constructor
 * already applies the stored state, so the session must be ready for SetRepairLevel by then.
 */
#include "RepairSwitch.h"

#include "ReceiverSession.h"

namespace
{

const CSavedSwitch::SLook kLook = {
    "&Repair Weak Blocks", "repairWeakBlocks",
    "Flip the least reliable bits of a block whose CRC failed, where that is safe, and take "
    "it as repaired when its CRC then holds",
    "Receiver/RepairWeakBlocks", false};

} // namespace

// Takes effect from the engine's next completed block.
CRepairSwitch::CRepairSwitch(CReceiverSession& session, QObject* pParent)
    : CSavedSwitch(
          kLook, [&session](bool bOn) { session.SetRepairLevel(bOn ? kRepairLevel : 0); }, pParent)
{
}
