#include "MainFrame.h"

#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

CMainFrame::CMainFrame(CTelvaneDoc* pDoc, QWidget* pParent) : QMainWindow(pParent), m_pDoc(pDoc)
{
    setWindowTitle(QStringLiteral("Telvane"));
    m_pView = new CTelvaneView(pDoc, this);
    setCentralWidget(m_pView);
    CreateMenus();
    CreateStatusBar();
}

void CMainFrame::CreateMenus()
{
    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* pPlay = pFile->addAction(QStringLiteral("&Play Recording..."));
    pPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(pPlay, &QAction::triggered, this, &CMainFrame::OnPlayRecording);
    pFile->addSeparator();
    QAction* pExit = pFile->addAction(QStringLiteral("E&xit"));
    connect(pExit, &QAction::triggered, this, &QWidget::close);

    QAction* pClear = menuBar()->addAction(QStringLiteral("&ClearData"));
    pClear->setStatusTip(QStringLiteral("Clear data from screens"));
    connect(pClear, &QAction::triggered, m_pView, &CTelvaneView::OnClearData);
}

void CMainFrame::CreateStatusBar()
{
    m_pStatePane = new QLabel(QString::fromStdString(m_pDoc->m_StateText), this);
    m_pStatePane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(m_pStatePane);
    connect(m_pView, &CTelvaneView::StateTextChanged, m_pStatePane, &QLabel::setText);
    connect(m_pView, &CTelvaneView::StatusMessage, statusBar(),
            [this](const QString& text) { statusBar()->showMessage(text); });
}

void CMainFrame::FitToView()
{
    resize(size().boundedTo(sizeHint()));
}

void CMainFrame::OnPlayRecording()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Play Recording"), QString(),
        QStringLiteral("Recordings (*.wav *.WAV *.flac *.FLAC *.ogg *.oga "
                       "*.opus);;All files (*)"));
    if (!path.isEmpty())
        m_pView->PlayRecording(path);
}
