#include "TelvaneApp.h"

#include "MainFrame.h"
#include "SingleInstance.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "TerminationSignals.h"
#include "quadrel.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <cstdio>

CTelvaneApp::CTelvaneApp() = default;

CTelvaneApp::~CTelvaneApp()
{
    // The view stops the engine before the document it reports into goes.
    m_pFrame.reset();
    m_pDoc.reset();
    m_pInstance.reset();
}

bool CTelvaneApp::InitInstance()
{
    m_nExitCode = 0;
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));

    m_pInstance = std::make_unique<CSingleInstance>(QString::fromLatin1(kInstanceName));
    if (!m_pInstance->Acquire())
    {
        // Another receiver runs: bring it forward and end without a window of our own.
        m_pInstance->AskFirstToShow();
        m_pInstance.reset();
        return false;
    }

    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    m_pFrame->ApplyTopMost();
    // A file named on the command line becomes the document's file, as Ctrl+O makes it.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        m_pFrame->SetDocumentPath(arguments.at(1));

    const int nStart = m_pFrame->View()->OnInitialUpdate();
    if (CTelvaneView::StartFailed(nStart))
    {
        char szText[48] = {};
        fnGetErrorString(szText);
        const QString reason = szText[0] ? QString::fromLatin1(szText)
                                         : QStringLiteral("engine status %1").arg(nStart);
        std::fprintf(stderr, "telvane: the receiver cannot start on the sound card: %s\n",
                     reason.toLocal8Bit().constData());
        QMessageBox::critical(
            nullptr, QStringLiteral("Telvane"),
            QStringLiteral("The receiver cannot start on the sound card:\n%1").arg(reason));
        m_pFrame.reset();
        m_nExitCode = kExitStartFailed;
        return false;
    }
    m_pFrame->ShowAtSavedPlacement();
    // Only now can a later instance find a window to bring forward.
    QObject::connect(m_pInstance.get(), &CSingleInstance::ShowRequested, m_pFrame.get(),
                     &CMainFrame::RestoreAndRaise);
    m_pInstance->Listen();
    return true;
}

int CTelvaneApp::ExitInstance(int nExitCode)
{
    m_pFrame.reset();
    fnStopReceive();
    return nExitCode;
}

int CTelvaneApp::Run()
{
    if (!InitInstance())
        return ExitInstance(m_nExitCode);
    CTerminationSignals termination;
    QObject::connect(&termination, &CTerminationSignals::Received, m_pFrame.get(), &QWidget::close);
    // A log-out may end the process without a close: keep the placement first.
    CMainFrame* pFrame = m_pFrame.get();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, pFrame,
                     [pFrame](QSessionManager&) { pFrame->WriteSettings(); });
    return ExitInstance(QApplication::exec());
}
