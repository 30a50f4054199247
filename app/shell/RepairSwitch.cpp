#include "RepairSwitch.h"

#include "quadrel.h"

namespace
{

const CSavedSwitch::SLook kLook = {
    "&Repair Weak Blocks", "repairWeakBlocks",
    "Flip the least reliable bits of a block whose CRC failed, where that is safe, and take "
    "it as repaired when its CRC then holds",
    "Receiver/RepairWeakBlocks", false};

} // namespace

// Takes effect from the engine's next completed block.
CRepairSwitch::CRepairSwitch(QObject* pParent)
    : CSavedSwitch(
          kLook, [](bool bOn) { fnSetRepairLevel(bOn ? kRepairLevel : 0); }, pParent)
{
}
