#include "RepairSwitch.h"

#include "quadrel.h"

#include <QAction>
#include <QSettings>

namespace
{
const char kRepairKey[] = "Receiver/RepairWeakBlocks";
} // namespace

CRepairSwitch::CRepairSwitch(QObject* pParent)
    : QObject(pParent), m_pAction(new QAction(QStringLiteral("&Repair Weak Blocks"), this))
{
    m_pAction->setObjectName(QStringLiteral("repairWeakBlocks"));
    m_pAction->setCheckable(true);
    m_pAction->setStatusTip(
        QStringLiteral("Flip the least reliable bits of a block whose CRC failed, where that "
                       "is safe, and take it as repaired when its CRC then holds"));
    const bool bOn = QSettings().value(QString::fromLatin1(kRepairKey), false).toBool();
    m_pAction->setChecked(bOn);
    Apply(bOn);
    connect(m_pAction, &QAction::toggled, this,
            [this](bool bChecked)
            {
                Apply(bChecked);
                QSettings().setValue(QString::fromLatin1(kRepairKey), bChecked);
            });
}

bool CRepairSwitch::IsOn() const
{
    return m_pAction->isChecked();
}

void CRepairSwitch::Apply(bool bOn)
{
    // Takes effect from the engine's next completed block; cheap enough for this thread.
    fnSetRepairLevel(bOn ? kRepairLevel : 0);
}
