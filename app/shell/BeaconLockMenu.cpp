/*
 * Ties the Radio menu, the stored radio settings and the beacon lock together. The constructor
 * loads the setup and the switch into the lock; afterwards a toggle or an accepted dialog is
 * written to the settings first and then given to the lock, whose StateChanged signal comes back
 * as the menu item's tool tip.
 */
#include "BeaconLockMenu.h"

#include "BeaconLock.h"
#include "RadioSettings.h"
#include "RadioSettingsDlg.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

CBeaconLockMenu::CBeaconLockMenu(QMainWindow* pFrame, CBeaconLock& lock, QAction* pBefore)
    : QObject(pFrame), m_pFrame(pFrame), m_Lock(lock)
{
    auto* pMenu = new QMenu(QStringLiteral("&Radio"), pFrame);
    pFrame->menuBar()->insertMenu(pBefore, pMenu);
    m_pLockAction = pMenu->addAction(QStringLiteral("Beacon &Lock"));
    m_pLockAction->setObjectName(QStringLiteral("beaconLock"));
    m_pLockAction->setCheckable(true);
    m_pLockAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_pLockAction->setStatusTip(
        QStringLiteral("Keep the radio tuned so that the beacon stays at its target frequency"));
    m_pSettingsAction = pMenu->addAction(QStringLiteral("Radio &Settings..."));
    m_pSettingsAction->setObjectName(QStringLiteral("radioSettings"));

    m_Lock.SetSetup(RadioSettings::ReadSetup());
    connect(&m_Lock, &CBeaconLock::StateChanged, this, &CBeaconLockMenu::OnStateChanged);
    // Restored before toggled is connected, so that reading the saved state does not write it
    // back; SetOn is therefore called by hand, and after SetSetup.
    m_pLockAction->setChecked(RadioSettings::ReadLockOn());
    m_Lock.SetOn(m_pLockAction->isChecked());
    OnStateChanged(m_Lock.StateText());
    connect(m_pLockAction, &QAction::toggled, this, &CBeaconLockMenu::OnLockToggled);
    connect(m_pSettingsAction, &QAction::triggered, this, &CBeaconLockMenu::OnSettings);
}

void CBeaconLockMenu::OnLockToggled(bool bOn)
{
    RadioSettings::WriteLockOn(bOn);
    m_Lock.SetOn(bOn);
}

void CBeaconLockMenu::OnSettings()
{
    if (m_pDialog)
    {
        m_pDialog->raise();
        return;
    }
    m_pDialog = new CRadioSettingsDlg(m_Lock.Setup(), m_pFrame);
    m_pDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pDialog, &QDialog::accepted, this,
            [this]
            {
                const SRadioSetup setup = m_pDialog->Setup();
                RadioSettings::WriteSetup(setup);
                m_Lock.SetSetup(setup);
            });
    // The dialog deletes itself on closing; clearing the pointer lets the next OnSettings make a
    // new one instead of raising one that is gone.
    connect(m_pDialog, &QObject::destroyed, this, [this] { m_pDialog = nullptr; });
    m_pDialog->open();
}

void CBeaconLockMenu::OnStateChanged(const QString& text)
{
    m_pLockAction->setToolTip(QStringLiteral("Beacon lock: %1").arg(text));
}
