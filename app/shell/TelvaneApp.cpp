#include "TelvaneApp.h"

#include "MainFrame.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "TerminationSignals.h"
#include "quadrel.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

CTelvaneApp::CTelvaneApp() = default;

CTelvaneApp::~CTelvaneApp()
{
    // The view stops the engine before the document it reports into goes.
    m_pFrame.reset();
    m_pDoc.reset();
}

bool CTelvaneApp::InitInstance()
{
    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    m_pFrame->FitToView();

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
        return false;
    }
    m_pFrame->show();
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
        return ExitInstance(kExitStartFailed);
    CTerminationSignals termination;
    QObject::connect(&termination, &CTerminationSignals::Received, m_pFrame.get(), &QWidget::close);
    return ExitInstance(QApplication::exec());
}
