// The application object: makes sure it is the only receiver of the session, creates the
// document, the main frame and its view, starts the receiver, runs the event loop and
// stops the engine at the end. The QApplication itself
// belongs to the caller, so that tests can run the application in their own process.
#pragma once

#include <QStringList>

#include <memory>

class CMainFrame;
class CSingleInstance;
class CTelvaneDoc;

class CTelvaneApp
{
public:
    CTelvaneApp();
    ~CTelvaneApp();
    CTelvaneApp(const CTelvaneApp&) = delete;
    CTelvaneApp& operator=(const CTelvaneApp&) = delete;

    // The name of the single-instance lock and socket.
    static constexpr const char* kInstanceName = "telvane";

    // Document, frame and view; the engine on the default sound device, or playing the
    // recording named as the first argument; the window shown, also when the sound card
    // cannot start (the window tells why). False, exit code 0, when another instance runs
    // (it is brought forward instead, and plays the recording named here). Temporary 8 kHz
    // copies left by a window that was killed are removed.
    bool InitInstance();
    int ExitCode() const { return m_nExitCode; }

    // Closes the window and stops the engine ("CorData.prn" is written by the stop).
    int ExitInstance(int nExitCode);

    // InitInstance, the event loop, ExitInstance: the process's exit code. SIGTERM, SIGINT
    // and SIGHUP close the window meanwhile, and the end of the desktop session saves the
    // window's placement.
    int Run();

    // The command line InitInstance reads in place of the process's own (tests).
    void SetArguments(const QStringList& arguments) { m_Arguments = arguments; }

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CTelvaneDoc* Document() const { return m_pDoc.get(); }

private:
    int m_nExitCode = 0;
    QStringList m_Arguments;
    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CTelvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};
