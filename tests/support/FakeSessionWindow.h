// The main window on a fake receiver session: a new document, the frame around a view that
// talks only to the fake, opened as the application opens it (the sound card's start, then
// shown).
#pragma once

#include "FakeReceiverSession.h"
#include "MainFrame.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QTest>

#include <memory>

class CFakeSessionWindow
{
public:
    CFakeSessionWindow()
    {
        m_Doc.OnNewDocument();
        auto pSession = std::make_unique<CFakeReceiverSession>();
        m_pSession = pSession.get();
        m_pFrame = std::make_unique<CMainFrame>(&m_Doc, std::move(pSession));
    }

    // The start and the first show; false when the window does not come up.
    bool Open()
    {
        View()->OnSoundCardStarted(View()->OnInitialUpdate());
        m_pFrame->ShowAtSavedPlacement();
        return QTest::qWaitForWindowExposed(m_pFrame.get());
    }
    // Open, and the answers to what the opening asked of the session delivered.
    bool OpenAndSettle()
    {
        return Open() && QTest::qWaitFor([this] { return !m_pSession->IsBusy(); });
    }

    // The window goes, and the session with it.
    void Destroy() { m_pFrame.reset(); }

    CTelvaneView* View() const { return m_pFrame->View(); }
    CFakeReceiverSession& Session() const { return *m_pSession; }
    CMainFrame* Frame() const { return m_pFrame.get(); }
    CTelvaneDoc& Doc() { return m_Doc; }
    template <typename T> T* Control(const char* pszName) const
    {
        return m_pFrame->findChild<T*>(QString::fromLatin1(pszName));
    }

private:
    CTelvaneDoc m_Doc;
    CFakeReceiverSession* m_pSession = nullptr; // owned by the view
    std::unique_ptr<CMainFrame> m_pFrame;
};
