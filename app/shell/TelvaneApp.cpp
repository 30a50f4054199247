#include "TelvaneApp.h"

#include "MainFrame.h"
#include "RecordingConverter.h"
#include "SingleInstance.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QSessionManager>

CTelvaneApp::CTelvaneApp()
{
    // A stop signal during the start waits for the event loop instead of killing the
    // receiver before it has written anything.
    CTerminationSignals::Catch();
}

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

    const QStringList arguments =
        m_Arguments.isEmpty() ? QCoreApplication::arguments() : m_Arguments;
    m_pInstance = std::make_unique<CSingleInstance>(QString::fromLatin1(kInstanceName));
    if (!m_pInstance->Acquire())
    {
        // Another receiver runs: bring it forward (playing the recording named here) and end
        // without a window of our own.
        if (arguments.size() > 1)
            m_pInstance->AskFirstToPlay(arguments.at(1));
        else
            m_pInstance->AskFirstToShow();
        m_pInstance.reset();
        return false;
    }

    // The only receiver now: what a killed one left behind is no one's.
    CRecordingConverter::RemoveLeftCopies();
    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    m_pFrame->ApplyTopMost();
    // A recording named on the command line is played in place of the sound card;
    // otherwise the receiver starts on the sound card, and a window opens even when it
    // cannot (it says why, and Play Recording and Start stay at hand).
    if (arguments.size() > 1)
    {
        m_pFrame->View()->SetUp();
        m_pFrame->View()->PlayRecording(arguments.at(1));
    }
    else
        m_pFrame->View()->OnSoundCardStarted(m_pFrame->View()->OnInitialUpdate());
    m_pFrame->ShowAtSavedPlacement();
    // Only now can a later instance find a window to bring forward.
    QObject::connect(m_pInstance.get(), &CSingleInstance::ShowRequested, m_pFrame.get(),
                     &CMainFrame::RestoreAndRaise);
    QObject::connect(m_pInstance.get(), &CSingleInstance::PlayRequested, m_pFrame->View(),
                     &CTelvaneView::PlayRecording);
    m_pInstance->Listen();
    return true;
}

int CTelvaneApp::ExitInstance(int nExitCode)
{
    // The view stops the receiver as it goes.
    m_pFrame.reset();
    return nExitCode;
}

int CTelvaneApp::Run()
{
    // Before the start: a signal that comes while the engine starts closes the window as
    // soon as the event loop runs, and a dialog open over it first.
    CTerminationSignals termination;
    QObject::connect(&termination, &CTerminationSignals::Received, &termination,
                     [this]
                     {
                         if (QWidget* pBox = QApplication::activeModalWidget())
                             pBox->close();
                         if (m_pFrame)
                             m_pFrame->close();
                     });
    if (!InitInstance())
        return ExitInstance(m_nExitCode);
    // A log-out may end the process without a close: keep the placement first.
    CMainFrame* pFrame = m_pFrame.get();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, pFrame,
                     [pFrame](QSessionManager&) { pFrame->WriteSettings(); });
    return ExitInstance(QApplication::exec());
}
