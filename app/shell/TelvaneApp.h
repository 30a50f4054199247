// The application object: creates the document, the main frame and its view, starts the
// receiver, runs the event loop and stops the engine at the end. The QApplication itself
// belongs to the caller, so that tests can run the application in their own process.
#pragma once

#include <memory>

class CMainFrame;
class CTelvaneDoc;

class CTelvaneApp
{
public:
    // Exit code when the receiver cannot start on the sound card.
    static constexpr int kExitStartFailed = 1;

    CTelvaneApp();
    ~CTelvaneApp();
    CTelvaneApp(const CTelvaneApp&) = delete;
    CTelvaneApp& operator=(const CTelvaneApp&) = delete;

    // Document, frame and view; the engine on the default sound device; the window shown.
    // When the engine cannot start, tells the operator why and returns false.
    bool InitInstance();

    // Closes the window and stops the engine ("CorData.prn" is written by the stop).
    int ExitInstance(int nExitCode);

    // InitInstance, the event loop, ExitInstance: the process's exit code. SIGTERM and
    // SIGINT close the window meanwhile.
    int Run();

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CTelvaneDoc* Document() const { return m_pDoc.get(); }

private:
    std::unique_ptr<CTelvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};
