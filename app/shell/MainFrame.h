// The main window around the receiver's view: the menus and the toolbar, the status bar
// with its message, state and UTC clock panes refreshed once a second, Always on Top, and
// the window's placement and bars kept in the settings from one run to the next.
#pragma once

#include "ReceiverSession.h"
#include "ToolbarIcons.h"
#include "WindowPlacement.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

class CMessageLog;
class CDarkPaletteSwitch;
class CDetectorSwitch;
class CRepairSwitch;
class CTelvaneDoc;
class CTelvaneView;
class CBeaconLockMenu;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // Creates the view on pDoc as the central widget and reads the saved placement and
    // bar state; the document outlives the frame. The view talks to the receiver through
    // pSession, or through the engine when it is null.
    explicit CMainFrame(CTelvaneDoc* pDoc, std::unique_ptr<CReceiverSession> pSession = nullptr,
                        QWidget* pParent = nullptr);

    CTelvaneView* View() const { return m_pView; }
    QLabel* StatePane() const { return m_pStatePane; }
    QLabel* ClockPane() const { return m_pClockPane; }
    // The input's recording and its length; hidden while there is none.
    QLabel* RecordPane() const { return m_pRecordPane; }
    QAction* RecordInputAction() const { return m_pRecordInput; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CMessageLog* MessageLog() const { return m_pMessageLog; }
    QAction* AlwaysOnTopAction() const { return m_pAlwaysOnTop; }
    QAction* DiagnosticsAction() const { return m_pDiagnosticsAction; }
    CRepairSwitch* RepairSwitch() const { return m_pRepairSwitch; }
    CDetectorSwitch* DetectorSwitch() const { return m_pDetectorSwitch; }
    QAction* OpenLogFolderAction() const { return m_pOpenLogFolder; }
    CBeaconLockMenu* BeaconLockMenu() const { return m_pBeaconLockMenu; }
    bool IsTopMost() const { return m_bTopMost; }
    const std::optional<CWindowPlacement>& SavedPlacement() const { return m_SavedPlacement; }

    // Shrinks the frame to fit the form; never enlarges it.
    void FitToView();

    // Shows the window where it was at the last close (brought back onto a screen if that
    // one is gone), or fitted to the form where nothing usable was saved.
    void ShowAtSavedPlacement();

    // Keeps the window above others while m_bTopMost is set, without moving it.
    void ApplyTopMost();

    // Brings the window forward for a second start: restored if minimised, raised and
    // activated, and a dialog open over it in front of it.
    void RestoreAndRaise();

    // Writes "WindowPos" and the bars' state; on close and when the session ends.
    void WriteSettings();

    // The clock, the state pane (its width following the text) and the title.
    void UpdateStatusPanes();

    // The placement the window has now, as "WindowPos" keeps it.
    CWindowPlacement CurrentPlacement() const;

    // Writes everything received since the data were last cleared to path as text; false,
    // with the reason in a message box, when path is a recording or a daily log (it is
    // left as it was) or cannot be written.
    bool ExportReceived(const QString& path);
    // What the session's reset does once the operator has agreed: the switches set back to
    // their defaults and the received data cleared; the receiver goes on as it runs.
    void ResetSession();

public slots:
    // "Play Recording...": asks for a WAV recording and plays it.
    void OnPlayRecording();
    // "Decode Recording...": asks for a recording and decodes it as fast as possible.
    void OnDecodeRecording();
    // "Record Input...": asks for a WAV file and records what the receiver hears into it;
    // while it records, "Stop Recording Input" ends the recording.
    void OnRecordInput();
    void OnAlwaysOnTop();
    void OnAdjLevel();
    void OnAppAbout();
    // "New Session..." (Ctrl+N): asks, then ResetSession.
    void OnNewSession();
    // "Export Received..." (Ctrl+S): asks for a file name, then ExportReceived.
    void OnExportReceived();
    // "Log Folder...": asks for the folder the daily logs go to.
    void OnChooseLogFolder();
    // "Open Log Folder": shows the log folder in the desktop's file manager.
    void OnOpenLogFolder();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    // A new palette (a dark theme, say) redraws the toolbar's icons in its text colour.
    void changeEvent(QEvent* pEvent) override;
    // A recording dropped on the window is played.
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateMessageLog();
    void ReadSettings();
    void SetPaneText(QLabel* pPane, const QString& text);
    void ShowLogFolder(const QString& folder);
    QString AskForRecording(const QString& title);
    void UpdateToolBar();
    void ApplyIcons();
    // View > Text Size: larger, smaller and back to the default.
    void CreateTextSizeMenu(QMenu* pView);
    // Selects the tab nStep away, round from the last to the first.
    void StepTab(int nStep);

    bool m_bTopMost = false;
    CTelvaneDoc* m_pDoc;
    CTelvaneView* m_pView = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pStatePane = nullptr;
    QLabel* m_pRecordPane = nullptr;
    QAction* m_pRecordInput = nullptr;
    QLabel* m_pClockPane = nullptr;
    QAction* m_pAlwaysOnTop = nullptr;
    CMessageLog* m_pMessageLog = nullptr;
    QAction* m_pMessagesAction = nullptr; // shows or hides the message area
    QAction* m_pDiagnosticsAction = nullptr;
    CRepairSwitch* m_pRepairSwitch = nullptr;
    CDetectorSwitch* m_pDetectorSwitch = nullptr;
    CDarkPaletteSwitch* m_pDarkPalette = nullptr;
    QAction* m_pOpenLogFolder = nullptr;
    CBeaconLockMenu* m_pBeaconLockMenu = nullptr;
    QAction* m_pStartAction = nullptr;
    QAction* m_pStopAction = nullptr;
    QList<QPair<QAction*, ToolbarIcons::EGlyph>> m_IconGlyphs; // the toolbar's drawn icons
    std::optional<CWindowPlacement> m_SavedPlacement;
    QTimer m_StatusTimer;
};
