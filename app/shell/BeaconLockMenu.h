// The window's commands for the beacon lock, in the Radio menu: "Beacon Lock" (a switch,
// Ctrl+L) and "Radio Settings...". Both are kept across runs: the lock comes
// up as the operator left it, with the radio as last set up.
#pragma once

#include <QObject>

class CBeaconLock;
class CRadioSettingsDlg;
class QAction;
class QMainWindow;

class CBeaconLockMenu : public QObject
{
    Q_OBJECT

public:
    // Adds the menu to pFrame's menu bar (before pBefore when given) and sets the lock up
    // from the settings.
    CBeaconLockMenu(QMainWindow* pFrame, CBeaconLock& lock, QAction* pBefore = nullptr);

    QAction* LockAction() const { return m_pLockAction; }
    QAction* SettingsAction() const { return m_pSettingsAction; }
    // The settings dialog while it is open (it does not block the window), else null.
    CRadioSettingsDlg* SettingsDialog() const { return m_pDialog; }

private:
    void OnLockToggled(bool bOn);
    void OnSettings();
    void OnStateChanged(const QString& text);

    QMainWindow* m_pFrame;
    CBeaconLock& m_Lock;
    QAction* m_pLockAction = nullptr;
    QAction* m_pSettingsAction = nullptr;
    CRadioSettingsDlg* m_pDialog = nullptr;
};
