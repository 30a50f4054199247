// The switch for the repair of weak blocks: a checkable action, off unless the operator
// turned it on in an earlier run, that sets the engine's repair level and keeps the choice
// in the settings ("Receiver/RepairWeakBlocks") at once.
#pragma once

#include <QObject>

class QAction;

class CRepairSwitch : public QObject
{
    Q_OBJECT

public:
    // Single flips and pairs of the least reliable decisions, as the headless receiver's
    // plain --repair asks for.
    static constexpr int kRepairLevel = 2;

    // Reads the saved choice and hands it to the engine.
    explicit CRepairSwitch(QObject* pParent = nullptr);

    QAction* Action() const { return m_pAction; }
    bool IsOn() const;

private:
    void Apply(bool bOn);

    QAction* m_pAction;
};
