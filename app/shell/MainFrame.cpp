/*
 * Builds the main window round one CTelvaneView and turns menu, toolbar, keyboard and drag
 * commands into calls on it. The constructor makes the view first, then the docks, switches,
 * toolbar, status bar and menus, because later steps use actions and widgets of earlier ones; only
 * then are the saved settings applied. Signals of the view flow back into the status panes, the
 * message log and the menu texts, while a timer refreshes the clock, the state pane and the title.
 * The document holds the received data that export writes out and a new session clears. Closing
 * the window saves the settings.
 */
#include "MainFrame.h"

#include "AboutDlg.h"
#include "BeaconLockMenu.h"
#include "DarkPaletteSwitch.h"
#include "DetectorSwitch.h"
#include "ExportTarget.h"
#include "LevelMixer.h"
#include "MessageLog.h"
#include "ProgramName.h"
#include "ReceiverSettings.h"
#include "RecentFiles.h"
#include "RepairSwitch.h"
#include "StatusClock.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "ToolbarIcons.h"
#include "ViewSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <ctime>

namespace
{

// ReadSettings and WriteSettings share these keys; under a renamed key the value saved earlier is
// no longer found and the default is taken.
const char kWindowPosKey[] = "WindowPos/WindowPos";
const char kBarStateKey[] = "ControlBars/State";
const char kStatusBarKey[] = "ControlBars/StatusBar";
const char kTitle[] = "Telvane";
// After the program's name and version.
const char kIdleMessage[] = ", receiver of the Zarel telemetry beacon";
constexpr int kStatusPeriodMs = 1000;
// The first start's window on a screen with room for it, and the room a window manager's
// title bar and borders take.
const QSize kFirstSize(1100, 780);
const QSize kWindowFrameAllowance(16, 48);

} // namespace

// The session is handed straight on to the view, so that everything afterwards reaches it through
// m_pView->Session(). pDoc is kept as a plain pointer and must stay valid while the window lives,
// as the status timer reads it at every tick.
CMainFrame::CMainFrame(CTelvaneDoc* pDoc, std::unique_ptr<CReceiverSession> pSession,
                       QWidget* pParent)
    : QMainWindow(pParent), m_pDoc(pDoc)
{
    // The icon lives in a static library, where nothing else would pull it in.
    Q_INIT_RESOURCE(telvane);
    setWindowTitle(ProgramName::WithVersion());
    setWindowIcon(QIcon(QStringLiteral(":/telvane/telvane.png")));
    m_pView = new CTelvaneView(pDoc, std::move(pSession), this);
    setCentralWidget(m_pView);
    setAcceptDrops(true);
    CreateMessageLog();
    // Made before the toolbar and the menus, which both show the repair switch's action. It is one
    // QAction in two places, so its check mark is the same in both.
    m_pRepairSwitch = new CRepairSwitch(m_pView->Session(), this);
    m_pDetectorSwitch = new CDetectorSwitch(m_pView->Session(), this);
    CreateToolBar();
    CreateStatusBar();
    CreateMenus();
    // Comes after all the building steps: restoreState finds the toolbar and docks by their object
    // names, so they must exist by now, and the Always on Top action and the status bar are set
    // here too.
    ReadSettings();

    m_StatusTimer.setInterval(kStatusPeriodMs);
    connect(&m_StatusTimer, &QTimer::timeout, this, &CMainFrame::UpdateStatusPanes);
    m_StatusTimer.start();
    if (!m_StatusTimer.isActive())
        QMessageBox::warning(nullptr, QString::fromLatin1(kTitle),
                             QStringLiteral("Can't Start Status Timer"));
    // The timer's first tick comes a full period later, so the panes are filled once by hand.
    UpdateStatusPanes();
}

// Must run after CreateMessageLog, CreateToolBar and the making of both switches, because it uses
// m_pToolBar and puts the actions they made into the View and Receiver menus.
void CMainFrame::CreateMenus()
{
    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* pPlay = pFile->addAction(QStringLiteral("&Play Recording..."));
    // Ctrl+O too: what opening a file means to a receiver.
    pPlay->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_O)});
    connect(pPlay, &QAction::triggered, this, &CMainFrame::OnPlayRecording);
    QAction* pDecode = pFile->addAction(QStringLiteral("&Decode Recording..."));
    pDecode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(pDecode, &QAction::triggered, this, &CMainFrame::OnDecodeRecording);
    m_pRecordInput = pFile->addAction(QStringLiteral("&Record Input..."));
    m_pRecordInput->setObjectName(QStringLiteral("recordInput"));
    m_pRecordInput->setStatusTip(QStringLiteral(
        "Write what the receiver hears to a WAV file, to decode the pass again later"));
    connect(m_pRecordInput, &QAction::triggered, this, &CMainFrame::OnRecordInput);
    // A text that is not empty means that a recording runs: the item becomes its own stop command
    // and the pane appears. An empty text turns both back. OnRecordInput does not go by this text
    // but asks the view.
    connect(m_pView, &CTelvaneView::InputRecordingChanged, this,
            [this](const QString& text)
            {
                m_pRecordInput->setText(text.isEmpty() ? QStringLiteral("&Record Input...")
                                                       : QStringLiteral("Stop &Recording Input"));
                if (m_pRecordPane)
                {
                    SetPaneText(m_pRecordPane, text);
                    m_pRecordPane->setVisible(!text.isEmpty());
                }
            });
    QAction* pExport = pFile->addAction(QStringLiteral("&Export Received..."));
    pExport->setObjectName(QStringLiteral("exportReceived"));
    pExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    pExport->setStatusTip(
        QStringLiteral("Write the blocks and coded frames received so far to a text file"));
    connect(pExport, &QAction::triggered, this, &CMainFrame::OnExportReceived);
    QAction* pNew = pFile->addAction(QStringLiteral("&New Session..."));
    pNew->setObjectName(QStringLiteral("newSession"));
    pNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    pNew->setStatusTip(
        QStringLiteral("Clear what was received and set the switches back to their defaults"));
    connect(pNew, &QAction::triggered, this, &CMainFrame::OnNewSession);
    pFile->addSeparator();
    QAction* pChooseFolder = pFile->addAction(QStringLiteral("Log &Folder..."));
    connect(pChooseFolder, &QAction::triggered, this, &CMainFrame::OnChooseLogFolder);
    m_pOpenLogFolder = pFile->addAction(QString());
    connect(m_pOpenLogFolder, &QAction::triggered, this, &CMainFrame::OnOpenLogFolder);
    // The item was created without a text; this gives it its first one, and the signal connected
    // next keeps it current.
    ShowLogFolder(CTelvaneView::LogFolder());
    connect(m_pView, &CTelvaneView::LogFolderChanged, this, &CMainFrame::ShowLogFolder);
    pFile->addSeparator();
    QAction* pExit = pFile->addAction(QStringLiteral("E&xit"));
    pExit->setObjectName(QStringLiteral("exit"));
    pExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(pExit, &QAction::triggered, this, &QWidget::close);

    QMenu* pView = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* pToolBar = m_pToolBar->toggleViewAction();
    pToolBar->setText(QStringLiteral("&Toolbar"));
    pView->addAction(pToolBar);
    // Unlike the toolbar and the docks, a QStatusBar offers no toggleViewAction, so this action is
    // made by hand and brought in line with the bar whenever the menu opens.
    QAction* pStatusBar = pView->addAction(QStringLiteral("&Status Bar"));
    pStatusBar->setCheckable(true);
    pStatusBar->setChecked(true);
    connect(pStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);
    pView->addAction(m_pMessagesAction);
    pView->addAction(m_pDiagnosticsAction);
    CreateTextSizeMenu(pView);
    // Through the tabs from the keyboard, round and round.
    QAction* pNextTab = pView->addAction(QStringLiteral("&Next Tab"));
    pNextTab->setObjectName(QStringLiteral("nextTab"));
    pNextTab->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    connect(pNextTab, &QAction::triggered, this, [this] { StepTab(1); });
    QAction* pPreviousTab = pView->addAction(QStringLiteral("&Previous Tab"));
    pPreviousTab->setObjectName(QStringLiteral("previousTab"));
    // With Shift held, Qt reports the Tab key as Key_Backtab, hence that key here, with Shift
    // named as well.
    pPreviousTab->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    connect(pPreviousTab, &QAction::triggered, this, [this] { StepTab(-1); });
    pView->addSeparator();
    m_pDarkPalette = new CDarkPaletteSwitch(this);
    pView->addAction(m_pDarkPalette->Action());
    m_pAlwaysOnTop = pView->addAction(QStringLiteral("&Always on Top"));
    m_pAlwaysOnTop->setCheckable(true);
    // Connected to triggered and not to toggled: OnAlwaysOnTop flips m_bTopMost, and the
    // setChecked calls elsewhere in this class, which emit toggled but not triggered, must not
    // count as a click.
    connect(m_pAlwaysOnTop, &QAction::triggered, this, &CMainFrame::OnAlwaysOnTop);
    // Both check marks are taken from the real state just before the menu shows, since
    // ReadSettings shows or hides the status bar without going through its action.
    connect(pView, &QMenu::aboutToShow, this,
            [this, pStatusBar]
            {
                pStatusBar->setChecked(!statusBar()->isHidden());
                m_pAlwaysOnTop->setChecked(m_bTopMost);
            });

    QMenu* pReceiver = menuBar()->addMenu(QStringLiteral("&Receiver"));
    pReceiver->addAction(m_pStartAction);
    pReceiver->addAction(m_pStopAction);
    pReceiver->addSeparator();
    pReceiver->addAction(m_pRepairSwitch->Action());
    pReceiver->addAction(m_pDetectorSwitch->Action());
    // No pBefore is given, so the Radio menu is appended to the bar; it stands after Receiver
    // because of where this line comes.
    m_pBeaconLockMenu = new CBeaconLockMenu(this, m_pView->BeaconLock());

    QAction* pAdjLevel = menuBar()->addAction(QStringLiteral("Adj. Level"));
    connect(pAdjLevel, &QAction::triggered, this, &CMainFrame::OnAdjLevel);

    QAction* pClear = menuBar()->addAction(QStringLiteral("&ClearData"));
    pClear->setStatusTip(QStringLiteral("Clear data from screens"));
    connect(pClear, &QAction::triggered, m_pView, &CTelvaneView::OnClearData);

    QMenu* pHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* pAbout = pHelp->addAction(QStringLiteral("&About Telvane..."));
    connect(pAbout, &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar128")); // its key in the saved state
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    // What an operator does most: receive, stop, play or decode a recording.
    using ToolbarIcons::EGlyph;
    // Notes each new action with its glyph in m_IconGlyphs, from which ApplyIcons draws the icons.
    // An action left out of that list would get no icon, neither now nor after a change of
    // palette.
    const auto add = [this](EGlyph glyph, const char* pszText, const char* pszTip)
    {
        QAction* pAction = m_pToolBar->addAction(QString::fromLatin1(pszText));
        pAction->setStatusTip(QString::fromLatin1(pszTip));
        m_IconGlyphs.append({pAction, glyph});
        return pAction;
    };
    m_pStartAction = add(EGlyph::Start, "&Start", "Receive from the sound card");
    m_pStartAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_pStartAction, &QAction::triggered, m_pView, &CTelvaneView::OnStart);
    m_pStopAction = add(EGlyph::Stop, "S&top", "Stop receiving");
    m_pStopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    connect(m_pStopAction, &QAction::triggered, m_pView, &CTelvaneView::OnStop);
    m_pToolBar->addSeparator();
    QAction* pPlay = add(EGlyph::Play, "Play Recording",
                         "Play a recording through the receiver at its own pace");
    connect(pPlay, &QAction::triggered, this, &CMainFrame::OnPlayRecording);
    QAction* pDecode =
        add(EGlyph::Decode, "Decode Recording", "Decode a recording as fast as the machine allows");
    connect(pDecode, &QAction::triggered, this, &CMainFrame::OnDecodeRecording);
    m_pToolBar->addSeparator();
    // This action belongs to the switch and does not come from add, so its glyph has to be listed
    // by hand.
    QAction* pRepair = m_pRepairSwitch->Action();
    m_IconGlyphs.append({pRepair, EGlyph::Repair});
    m_pToolBar->addAction(pRepair);
    m_pToolBar->addSeparator();
    QAction* pAbout =
        add(EGlyph::About, "About Telvane", "Display program information and version");
    connect(pAbout, &QAction::triggered, this, &CMainFrame::OnAppAbout);
    // Called once the list is complete; an action listed later would have no icon until the next
    // change of palette.
    ApplyIcons();
    // Start and Stop follow the form's buttons.
    connect(&m_pView->Session(), &CReceiverSession::BusyChanged, this, &CMainFrame::UpdateToolBar);
    // Queued, so the slot runs from the event loop after the emitting call has returned, and the
    // view is asked for its state only then.
    connect(&m_pView->Session(), &CReceiverSession::DecodeFinished, this,
            &CMainFrame::UpdateToolBar, Qt::QueuedConnection);
}

void CMainFrame::CreateTextSizeMenu(QMenu* pView)
{
    QMenu* pSize = pView->addMenu(QStringLiteral("Te&xt Size"));
    pSize->setObjectName(QStringLiteral("textSizeMenu"));
    // The size argument is a function from the present point size to the wanted one. It is applied
    // at each trigger to the view's current size, so presses add up: from 10, Larger asks for 11,
    // and once that is taken, for 12. No limits are applied here. The parameter is auto because
    // each lambda passed in has a type of its own.
    const auto add = [this, pSize](const char* pszName, const char* pszText,
                                   const QList<QKeySequence>& keys, auto size)
    {
        QAction* pAction = pSize->addAction(QString::fromLatin1(pszText));
        pAction->setObjectName(QString::fromLatin1(pszName));
        pAction->setShortcuts(keys);
        connect(pAction, &QAction::triggered, this,
                [this, size] { m_pView->SetTextSize(size(m_pView->TextSize())); });
    };
    // Ctrl and + also where + needs Shift (Ctrl+=), as browsers and editors take it.
    add("largerText", "&Larger",
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [](int nPoints) { return nPoints + 1; });
    add("smallerText", "&Smaller", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        [](int nPoints) { return nPoints - 1; });
    add("normalText", "&Normal", {QKeySequence(Qt::CTRL | Qt::Key_0)},
        [](int) { return CTelvaneDoc::kDefaultTextPoints; });
}

// Moves nStep tabs on, wrapping at both ends. C++ remainders keep the sign of the dividend, so the
// count is added and the remainder taken again: with 4 tabs, -1 from tab 0 gives -1, then 3, so
// the last tab; +1 from tab 3 gives 0. The check on nCount also keeps a bar without tabs from
// dividing by zero.
void CMainFrame::StepTab(int nStep)
{
    QTabBar* pTabs = m_pView->Tabs();
    const int nCount = pTabs->count();
    if (nCount > 0)
        pTabs->setCurrentIndex(((pTabs->currentIndex() + nStep) % nCount + nCount) % nCount);
}

void CMainFrame::ApplyIcons()
{
    for (const auto& [pAction, glyph] : m_IconGlyphs)
        pAction->setIcon(ToolbarIcons::Make(glyph, palette()));
}

// This is how the dark palette reaches the toolbar: the switch sets the window's palette, Qt sends
// PaletteChange, and the icons are drawn again in the new colours. An event that comes before the
// toolbar is built finds an empty list and does nothing.
void CMainFrame::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    if (pEvent->type() == QEvent::PaletteChange)
        ApplyIcons();
}

void CMainFrame::UpdateToolBar()
{
    const bool bIdle = m_pView->IsIdle();
    m_pStartAction->setEnabled(bIdle);
    m_pStopAction->setEnabled(bIdle);
}

void CMainFrame::CreateStatusBar()
{
    auto* pIdle = new QLabel(ProgramName::WithVersion() + QString::fromLatin1(kIdleMessage), this);
    pIdle->setObjectName(QStringLiteral("idleMessage"));
    statusBar()->addWidget(pIdle, 1);
    // A message takes the idle text's place rather than being drawn over it.
    connect(statusBar(), &QStatusBar::messageChanged, pIdle,
            [pIdle](const QString& text) { pIdle->setVisible(text.isEmpty()); });

    QLabel* pPointer = m_pView->PointerReadout();
    statusBar()->addPermanentWidget(pPointer);
    // The status bar has become the label's parent, and Qt hides a widget when its parent changes,
    // so it is shown again expressly.
    pPointer->show();
    m_pStatePane = new QLabel(QString::fromStdString(m_pDoc->m_StateText), this);
    m_pClockPane = new QLabel(QStringLiteral(" "), this);
    m_pRecordPane = new QLabel(QStringLiteral(" "), this);
    m_pRecordPane->setObjectName(QStringLiteral("recordPane"));
    for (QLabel* pPane : {m_pRecordPane, m_pStatePane, m_pClockPane})
    {
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pPane->setIndent(0);
        statusBar()->addPermanentWidget(pPane);
        // Setting a pane's own text again looks idle, but it fixes the pane's width to that text
        // from the start.
        SetPaneText(pPane, pPane->text());
    }
    // Stays hidden until InputRecordingChanged brings a text.
    m_pRecordPane->hide();
    connect(m_pView, &CTelvaneView::StateTextChanged, this,
            [this](const QString& text) { SetPaneText(m_pStatePane, text); });
    // The message pane shows what the receiver does now ("Playing x.wav") or the latest
    // message; the message area keeps every message.
    connect(m_pView, &CTelvaneView::StatusMessage, statusBar(),
            [this](const QString& text) { statusBar()->showMessage(text); });
    // An empty text means that no activity is left to show: the message is cleared, and through
    // messageChanged the idle label comes back.
    connect(m_pView, &CTelvaneView::ActivityChanged, statusBar(),
            [this](const QString& text)
            {
                if (text.isEmpty())
                    statusBar()->clearMessage();
                else
                    statusBar()->showMessage(text);
            });
}

void CMainFrame::CreateMessageLog()
{
    m_pMessageLog = new CMessageLog(this);
    // Its times are UTC, as the clock's: the title says so.
    auto* pDock = new QDockWidget(QStringLiteral("Messages (times in UTC)"), this);
    // The object name is the dock's key in saveState and restoreState; under another name the
    // place saved for it is lost.
    pDock->setObjectName(QStringLiteral("messagesDock"));
    pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    pDock->setWidget(m_pMessageLog);
    addDockWidget(Qt::BottomDockWidgetArea, pDock);
    m_pMessagesAction = pDock->toggleViewAction();
    m_pMessagesAction->setText(QStringLiteral("&Messages"));
    connect(m_pView, &CTelvaneView::StatusMessage, m_pMessageLog, &CMessageLog::Add);
    connect(&m_pView->BeaconLock(), &CBeaconLock::Notice, m_pMessageLog, &CMessageLog::Add);

    // The engine's debug values, for whoever looks into the receiver's workings.
    auto* pDiagnostics = new QDockWidget(QStringLiteral("Diagnostics"), this);
    pDiagnostics->setObjectName(QStringLiteral("diagnosticsDock"));
    pDiagnostics->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                              QDockWidget::DockWidgetFloatable);
    pDiagnostics->setWidget(m_pView->Diagnostics());
    m_pView->Diagnostics()->show();
    addDockWidget(Qt::RightDockWidgetArea, pDiagnostics);
    // Closed unless the operator has opened it: this comes before ReadSettings, whose restoreState
    // can show the dock again as it was left.
    pDiagnostics->hide();
    m_pDiagnosticsAction = pDiagnostics->toggleViewAction();
    m_pDiagnosticsAction->setText(QStringLiteral("&Diagnostics"));
}

// Makes the pane just as wide as its text and the frame on both sides: a text of 60 pixels with a
// frame of 1 gives 62. The width is fixed, so a text set by setText alone would be cut off or
// leave a gap; change pane texts through here.
void CMainFrame::SetPaneText(QLabel* pPane, const QString& text)
{
    pPane->setText(text);
    pPane->setFixedWidth(pPane->fontMetrics().horizontalAdvance(text) + 2 * pPane->frameWidth());
}

// The timer's slot. The state text also arrives by StateTextChanged; reading it from the document
// again shows, at the next tick, a change that came without the signal.
void CMainFrame::UpdateStatusPanes()
{
    SetPaneText(m_pClockPane, QString::fromLatin1(FormatUtcClock(std::time(nullptr))));
    SetPaneText(m_pStatePane, QString::fromStdString(m_pDoc->m_StateText));
    setWindowTitle(ProgramName::WithVersion());
}

void CMainFrame::ShowLogFolder(const QString& folder)
{
    // The folder in the item itself: where the logs are is seen by opening the menu.
    m_pOpenLogFolder->setText(QStringLiteral("&Open Log Folder (%1)").arg(folder));
    m_pOpenLogFolder->setStatusTip(QStringLiteral("Show %1 in the file manager").arg(folder));
}

void CMainFrame::OnChooseLogFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Log Folder"),
                                                             CTelvaneView::LogFolder());
    // Cancelling the dialog gives an empty folder. The message is added only when SetLogFolder
    // reports success.
    if (!folder.isEmpty() && m_pView->SetLogFolder(folder))
        m_pMessageLog->Add(QStringLiteral("Logs now go to %1").arg(folder));
}

void CMainFrame::OnOpenLogFolder()
{
    const QString folder = CTelvaneView::LogFolder();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        m_pMessageLog->Add(QStringLiteral("No file manager could show %1").arg(folder));
}

void CMainFrame::ReadSettings()
{
    QSettings settings;
    // Only kept here and applied later by ShowAtSavedPlacement. When there is no usable value,
    // m_SavedPlacement tests false: the window is not topmost and takes its first-start size.
    m_SavedPlacement =
        CWindowPlacement::Parse(settings.value(kWindowPosKey).toString().toStdString());
    m_bTopMost = m_SavedPlacement && m_SavedPlacement->m_bTopMost;
    m_pAlwaysOnTop->setChecked(m_bTopMost);
    restoreState(settings.value(kBarStateKey).toByteArray());
    statusBar()->setVisible(settings.value(kStatusBarKey, true).toBool());
    ReceiverSettings::Read(*m_pDoc, *m_pView);
    ViewSettings::Read(*m_pView);
}

void CMainFrame::WriteSettings()
{
    QSettings settings;
    settings.setValue(kWindowPosKey, QString::fromStdString(CurrentPlacement().Format()));
    settings.setValue(kBarStateKey, saveState());
    // Asks isHidden because isVisible is also false whenever the window itself is not shown, which
    // would save the bar as switched off.
    settings.setValue(kStatusBarKey, !statusBar()->isHidden());
    ReceiverSettings::Write(*m_pDoc, *m_pView);
    ViewSettings::Write(*m_pView);
    // Writes the values out now and not at Qt's next chance, since the window is closing when this
    // runs from closeEvent.
    settings.sync();
}

// Minimised goes before maximised in the show command, while maximised is also kept as a flag. A
// window minimised from the maximised state is thus saved as kShowMinimized with
// kRestoreMaximized, and neither fact is lost.
CWindowPlacement CMainFrame::CurrentPlacement() const
{
    CWindowPlacement placement;
    const Qt::WindowStates state = windowState();
    const bool bMaximized = state.testFlag(Qt::WindowMaximized);
    if (state.testFlag(Qt::WindowMinimized))
        placement.m_nShowCmd = CWindowPlacement::kShowMinimized;
    else if (bMaximized)
        placement.m_nShowCmd = CWindowPlacement::kShowMaximized;
    if (bMaximized)
        placement.m_nFlags |= CWindowPlacement::kRestoreMaximized;
    // The size and place the window returns to from maximised; where Qt has no valid one, the
    // current geometry is used.
    const QRect normal = normalGeometry();
    placement.SetNormalRect(normal.isValid() ? normal : geometry());
    placement.m_bTopMost = m_bTopMost;
    return placement;
}

// Only ever shrinks, each dimension by itself: 1200 by 500 with a size hint of 1000 by 700 becomes
// 1000 by 500.
void CMainFrame::FitToView()
{
    resize(size().boundedTo(sizeHint()));
}

void CMainFrame::ShowAtSavedPlacement()
{
    if (!m_SavedPlacement)
    {
        // Room for the picture, on the screen whatever its size and scale, with a margin
        // for the window manager's frame, and never below the form's minimum.
        const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect available = pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The order of the limits matters, as the later one wins. On a screen with 1024 by 768
        // available, 1100 by 780 is cut to 1008 by 720; a larger minimum then raises it again,
        // even beyond the screen.
        const QSize size = kFirstSize.expandedTo(sizeHint())
                               .boundedTo(available.size() - kWindowFrameAllowance)
                               .expandedTo(minimumSizeHint());
        resize(size);
        // Centred, for example 8 and 24 pixels in for 1008 by 720 on 1024 by 768. A window larger
        // than the screen would get a negative offset; zero keeps its top left corner on the
        // screen.
        move(available.topLeft() + QPoint(std::max(0, (available.width() - size.width()) / 2),
                                          std::max(0, (available.height() - size.height()) / 2)));
        show();
        return;
    }
    QList<QRect> screens;
    for (const QScreen* pScreen : QGuiApplication::screens())
        screens.append(pScreen->availableGeometry());
    const QScreen* pPrimary = QGuiApplication::primaryScreen();
    const QRect primary = pPrimary ? pPrimary->availableGeometry() : QRect(0, 0, 640, 480);
    const QRect saved = m_SavedPlacement->NormalRect();
    const QRect onScreen = BringOntoScreens(saved, screens, primary);
    // An unchanged rectangle means that the saved place is still on a screen. It was taken from
    // the window without its frame, and setGeometry places it in the same terms, so the window
    // does not creep from one run to the next; move would place the frame there.
    if (onScreen == saved)
    {
        setGeometry(saved);
    }
    else
    {
        // Brought back: the title bar too must be on the screen, so place the frame.
        resize(onScreen.size());
        move(onScreen.topLeft());
    }
    // A window closed while minimised comes back restored, not as an icon.
    if (m_SavedPlacement->IsMaximized())
        showMaximized();
    else
        showNormal();
}

void CMainFrame::ApplyTopMost()
{
    // Read before the flag is set, because setting it hides the window. A window not shown yet
    // must stay hidden here.
    const bool bVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_bTopMost);
    m_pAlwaysOnTop->setChecked(m_bTopMost);
    if (bVisible)
        show(); // changing a window flag hides the window
}

void CMainFrame::RestoreAndRaise()
{
    // Clears only the minimised bit, so a window that was maximised before it was minimised comes
    // back maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // A modal dialog blocks this window, so it is raised last; otherwise it could lie behind a
    // window that takes no input.
    if (QWidget* pModal = QApplication::activeModalWidget())
    {
        pModal->raise();
        pModal->activateWindow();
    }
}

// The member and not the check mark holds the state; ApplyTopMost sets the mark from it.
void CMainFrame::OnAlwaysOnTop()
{
    m_bTopMost = !m_bTopMost;
    ApplyTopMost();
}

void CMainFrame::OnAdjLevel()
{
    LevelMixer::Start(this);
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// The settings are written before the base class handles the event, while the window is still open
// and its docks and bars are as the operator had them.
void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    m_StatusTimer.stop();
    WriteSettings();
    QMainWindow::closeEvent(pEvent);
}

namespace
{

// The first local file of a drag, empty when it carries none.
QString DroppedFile(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return {};
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

// Qt delivers a drop only where the drag was accepted, so a drag without a local file never gets
// to dropEvent. Of several files, the first local one is played.
void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!DroppedFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QString path = DroppedFile(pEvent->mimeData());
    if (path.isEmpty())
        return;
    pEvent->acceptProposedAction();
    m_pView->PlayRecording(path);
}

void CMainFrame::OnNewSession()
{
    const CReceivedRecord& received = m_pDoc->m_Received;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle),
                    QStringLiteral("Start a new session?"), QMessageBox::NoButton, this);
    box.setInformativeText(
        QStringLiteral("The %1 blocks and %2 coded frames received so far leave the tabs and "
                       "the counts (the day's logs keep theirs), and the switches go back to "
                       "their defaults. The receiver goes on as it runs.")
            .arg(received.BlockCount())
            .arg(received.FrameCount()));
    QPushButton* pReset = box.addButton(QStringLiteral("New Session"), QMessageBox::AcceptRole);
    // Cancel is the default button, so Enter pressed out of habit clears nothing; only New Session
    // itself leads to ResetSession.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    if (box.clickedButton() == pReset)
        ResetSession();
}

// OnNewDocument resets the document as a whole, so what is to survive is read before it and put
// back after it. ShowSwitches must also follow it, to show the switches as they are after the
// reset.
void CMainFrame::ResetSession()
{
    // The state text is the receiver's, which goes on as it was.
    const std::string state = m_pDoc->m_StateText;
    const int nTextSize = m_pView->TextSize(); // the operator's eyes, not the session's
    m_pDoc->OnNewDocument();
    m_pDoc->m_StateText = state;
    m_pView->SetTextSize(nTextSize);
    m_pView->OnClearData(); // the view's counts and read-outs, beside the document's
    m_pView->ShowSwitches();
    m_pMessageLog->Add(QStringLiteral("New session: received data cleared, switches reset"));
}

void CMainFrame::OnExportReceived()
{
    // The stamp runs from the year down to the second in UTC, so the files sort by time and a
    // change to summer time does not upset the order.
    const QString name =
        QStringLiteral("telvane-%1.txt")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The dialog asks before replacing any file; ExportReceived refuses recordings and logs.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Received"), QDir(CTelvaneView::LogFolder()).filePath(name),
        QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty())
        ExportReceived(path);
}

// The problem text carries the outcome: empty means success so far, and the first failure, be it a
// refusal, opening, writing or committing, ends in one message for the log and the box.
bool CMainFrame::ExportReceived(const QString& path)
{
    QString problem = ExportTarget::Refusal(path);
    if (problem.isEmpty())
    {
        // QSaveFile writes to a temporary file that replaces path only at commit, so a failed
        // export leaves an existing file as it was.
        QSaveFile file(path);
        const std::string text = m_pDoc->m_Received.Text();
        // The chain stops at the first failure, so commit is reached only after the whole text was
        // taken; a short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.commit())
            problem = file.errorString();
    }
    if (!problem.isEmpty())
    {
        const QString text = QStringLiteral("Nothing exported to %1: %2").arg(path, problem);
        m_pMessageLog->Add(text);
        QMessageBox::warning(this, QString::fromLatin1(kTitle), text);
        return false;
    }
    m_pMessageLog->Add(QStringLiteral("Exported %1 blocks and %2 coded frames to %3")
                           .arg(m_pDoc->m_Received.BlockCount())
                           .arg(m_pDoc->m_Received.FrameCount())
                           .arg(path));
    return true;
}

// Gives an empty path when the dialog is cancelled, and the recent list then stays as it is. A
// chosen path is added at once, before it has been opened, so the next dialog starts in its folder
// even if the file proves unreadable.
QString CMainFrame::AskForRecording(const QString& title)
{
    // Where the last recording was: passes are usually kept together.
    const QString last = RecentFiles::Read().value(0);
    const QString path = QFileDialog::getOpenFileName(
        this, title, last.isEmpty() ? QString() : QFileInfo(last).absolutePath(),
        QStringLiteral("Recordings (*.wav *.WAV *.flac *.FLAC *.ogg *.oga *.opus);;All files (*)"));
    if (!path.isEmpty())
        RecentFiles::Add(path);
    return path;
}

void CMainFrame::OnPlayRecording()
{
    const QString path = AskForRecording(QStringLiteral("Play Recording"));
    if (!path.isEmpty())
        m_pView->PlayRecording(path);
}

// One command for both directions: while a recording runs, an empty path tells the view to stop
// it, and no dialog appears.
void CMainFrame::OnRecordInput()
{
    if (m_pView->IsRecordingInput())
    {
        m_pView->RecordInput(QString());
        return;
    }
    const QString name =
        QStringLiteral("input-%1.wav")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString last = RecentFiles::Read().value(0);
    const QString folder =
        last.isEmpty() ? CTelvaneView::LogFolder() : QFileInfo(last).absolutePath();
    // The dialog asks before replacing a file.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Record Input"),
                                                      QDir(folder).filePath(name),
                                                      QStringLiteral("WAV recordings (*.wav)"));
    // A cancelled dialog must end here, because an empty path given to RecordInput is the request
    // to stop.
    if (path.isEmpty())
        return;
    // Listed with the recordings, so that Play and Decode next look in this folder.
    RecentFiles::Add(path);
    m_pView->RecordInput(path);
}

// Shares the dialog and the recent list with OnPlayRecording; only the call on the view differs.
void CMainFrame::OnDecodeRecording()
{
    const QString path = AskForRecording(QStringLiteral("Decode Recording"));
    if (!path.isEmpty())
        m_pView->DecodeRecording(path);
}
