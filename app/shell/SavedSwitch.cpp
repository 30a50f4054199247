/*
 * Builds a checkable QAction from a stored state and passes that state, and later toggles, to a
 * callback.
 */
#include "SavedSwitch.h"

#include <QAction>
#include <QSettings>

CSavedSwitch::CSavedSwitch(const SLook& look, std::function<void(bool)> apply, QObject* pParent)
    : QObject(pParent), m_pAction(new QAction(QString::fromLatin1(look.pszText), this))
{
    m_pAction->setObjectName(QString::fromLatin1(look.pszObjectName));
    m_pAction->setCheckable(true);
    m_pAction->setStatusTip(QString::fromLatin1(look.pszStatusTip));
    const QString key = QString::fromLatin1(look.pszSettingsKey);
    const bool bOn = QSettings().value(key, look.bDefault).toBool();
    // Set before toggled is connected, so restoring neither calls apply twice nor writes the
    // default to the settings.
    m_pAction->setChecked(bOn);
    apply(bOn);
    // The lambda copies apply and key, because both end with the constructor.
    connect(m_pAction, &QAction::toggled, this,
            [apply, key](bool bChecked)
            {
                apply(bChecked);
                QSettings().setValue(key, bChecked);
            });
}

bool CSavedSwitch::IsOn() const
{
    return m_pAction->isChecked();
}
