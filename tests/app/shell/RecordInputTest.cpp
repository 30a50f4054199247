// File > Record Input...: the receiver starts afresh on the sound card with its input going
// to the file, the status bar shows the file and the length recorded so far, and the
// recording ends with the run or from the menu, saying how long it is; a file that cannot
// be made is said in words and starts nothing.
#include "FakeSessionWindow.h"
#include "MessageLog.h"
#include "WindowTestScratch.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

#include <memory>

class CRecordInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_Scratch.Prepare()); }
    void RecordingShowsItsLengthAndEnds();
    void FileThatCannotBeMadeStartsNothing();

private:
    // A new window; false when it does not come up.
    bool Open()
    {
        m_pWindow = std::make_unique<CFakeSessionWindow>();
        return m_pWindow->OpenAndSettle();
    }
    QLabel* Pane() const { return m_pWindow->Frame()->RecordPane(); }
    QString LastMessage() const { return m_pWindow->Frame()->MessageLog()->Texts().last(); }

    CWindowTestScratch m_Scratch;
    std::unique_ptr<CFakeSessionWindow> m_pWindow;
};

void CRecordInputTest::RecordingShowsItsLengthAndEnds()
{
    // Ended from the menu, then by Stop.
    for (const bool bFromTheMenu : {true, false})
    {
        QVERIFY(Open());
        CFakeReceiverSession& session = m_pWindow->Session();
        session.m_Calls.clear();
        QVERIFY(!Pane()->isVisible());
        const QString path = m_Scratch.FilePath(QStringLiteral("pass.wav"));
        m_pWindow->View()->RecordInput(path);
        // The file first, then a fresh start that records into it.
        QCOMPARE(session.m_Calls, QStringList({QStringLiteral("record ") + path,
                                               QStringLiteral("stop first; start")}));
        QVERIFY(Pane()->isVisible());
        QCOMPARE(Pane()->text(), QStringLiteral("REC pass.wav starting"));
        QTRY_VERIFY(!session.IsBusy());
        QCOMPARE(Pane()->text(), QStringLiteral("REC pass.wav 0:00"));
        QAction* pAction = m_pWindow->Frame()->RecordInputAction();
        QCOMPARE(pAction->text(), QStringLiteral("Stop &Recording Input"));

        // 3 s and a pass of 256 ms each.
        for (int n = 0; n < 12; ++n)
            session.Pass();
        QCOMPARE(Pane()->text(), QStringLiteral("REC pass.wav 0:03"));

        if (bFromTheMenu)
        {
            pAction->trigger();
            QCOMPARE(session.m_Calls.last(), QStringLiteral("record nothing"));
        }
        else
        {
            m_pWindow->View()->OnStop();
            QTRY_VERIFY(!session.IsBusy());
        }
        QVERIFY(!Pane()->isVisible());
        QCOMPARE(LastMessage(), QStringLiteral("Input recorded to %1: 0:03").arg(path));
        QCOMPARE(pAction->text(), QStringLiteral("&Record Input..."));
        // Passes after the end are not counted into anything.
        session.Pass();
        QVERIFY(!Pane()->isVisible());
    }
}

void CRecordInputTest::FileThatCannotBeMadeStartsNothing()
{
    QVERIFY(Open());
    CFakeReceiverSession& session = m_pWindow->Session();
    session.m_Calls.clear();
    session.m_RecordError = QStringLiteral("Permission denied");
    const QString path = QStringLiteral("/proc/pass.wav");
    m_pWindow->View()->RecordInput(path);
    QCOMPARE(session.m_Calls, QStringList({QStringLiteral("record ") + path}));
    QVERIFY(!Pane()->isVisible());
    QVERIFY(!m_pWindow->View()->IsRecordingInput());
    QCOMPARE(LastMessage(),
             QStringLiteral("Cannot record the input to %1: Permission denied").arg(path));
}

QTEST_MAIN(CRecordInputTest)
#include "RecordInputTest.moc"
