// A checkable action for one of the receiver's or the window's switches: its state is kept
// in the settings under a key of its own, read at construction and applied then and at
// every toggle, so what it switches and the menu always agree.
#pragma once

#include <QObject>

#include <functional>

class QAction;

class CSavedSwitch : public QObject
{
    Q_OBJECT

public:
    struct SLook
    {
        const char* pszText;       // the menu's text, with its mnemonic
        const char* pszObjectName; // for tests and style sheets
        const char* pszStatusTip;
        const char* pszSettingsKey; // "Group/Name"
        bool bDefault;              // the state before the operator chose one
    };

    // apply hands the state to the engine; it must be cheap enough for the GUI thread.
    CSavedSwitch(const SLook& look, std::function<void(bool)> apply, QObject* pParent);

    QAction* Action() const { return m_pAction; }
    bool IsOn() const;

private:
    QAction* m_pAction;
};
