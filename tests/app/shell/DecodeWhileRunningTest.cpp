// While a recording is decoded, nothing else feeds the counts and the logs: playing another
// is refused in words, from the menu, a drop or a second start alike, and Start waits. The
// progress dialogs of a decoding and of a conversion are cancelled only on purpose: Return
// (pressed for something else, a long decoding being under way) leaves them running.
#include "BeaconSignal.h"
#include "FakeSessionWindow.h"
#include "MessageLog.h"
#include "RecordingConverter.h"
#include "WindowTestScratch.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class CDecodeWhileRunningTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void PlayIsRefusedWhileARecordingIsDecoded();
    void ReturnDoesNotCancelADecoding();
    void ReturnDoesNotCancelAConversion();

private:
    CWindowTestScratch m_Scratch;
    QString m_Recording;
    std::unique_ptr<CFakeSessionWindow> m_pWindow;
};

void CDecodeWhileRunningTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
    m_Recording = m_Scratch.Recording();
    QVERIFY(!m_Recording.isEmpty());
}

void CDecodeWhileRunningTest::init()
{
    m_pWindow = std::make_unique<CFakeSessionWindow>();
    QVERIFY(m_pWindow->OpenAndSettle());
}

void CDecodeWhileRunningTest::cleanup()
{
    m_pWindow.reset();
}

void CDecodeWhileRunningTest::PlayIsRefusedWhileARecordingIsDecoded()
{
    CFakeReceiverSession& session = m_pWindow->Session();
    const QString decoded = QDir::current().filePath(QStringLiteral("two-hours.wav"));
    m_pWindow->View()->DecodeRecording(decoded);
    QVERIFY(session.IsDecoding());
    QTRY_VERIFY(!session.IsBusy()); // the live receiver's stop

    QSignalSpy started(m_pWindow->View(), &CTelvaneView::RecordingStarted);
    m_pWindow->View()->PlayRecording(m_Recording);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QVERIFY(session.m_Calls.filter(QStringLiteral("play ")).isEmpty());
    const QString message = m_pWindow->Frame()->MessageLog()->Texts().last();
    QCOMPARE(message, QStringLiteral("Cannot play %1: %2 is being decoded; cancel it first")
                          .arg(m_Recording, decoded));
    QVERIFY(!m_pWindow->Control<QPushButton>("start")->isEnabled());
    QVERIFY(!m_pWindow->View()->IsIdle());

    // Once the decoding is through, the same recording plays.
    session.FinishDecoding();
    QTRY_VERIFY(m_pWindow->View()->IsIdle());
    m_pWindow->View()->PlayRecording(m_Recording);
    QVERIFY(started.wait(5000));
    QCOMPARE(started.at(1).at(0).toBool(), true);
    QCOMPARE(session.m_Calls.filter(QStringLiteral("play ")),
             QStringList(QStringLiteral("play ") + m_Recording));
}

void CDecodeWhileRunningTest::ReturnDoesNotCancelADecoding()
{
    CFakeReceiverSession& session = m_pWindow->Session();
    m_pWindow->View()->DecodeRecording(m_Recording);
    QProgressDialog* pDialog = m_pWindow->View()->DecodeProgress();
    QVERIFY(pDialog != nullptr);
    QTRY_VERIFY(pDialog->isVisible());
    pDialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pDialog));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
    {
        QTest::keyClick(pDialog, key);
        QVERIFY(session.IsDecoding());
        QVERIFY(!pDialog->wasCanceled());
    }
    // Its button, and Escape, still cancel.
    QTest::keyClick(pDialog, Qt::Key_Escape);
    QVERIFY(!session.IsDecoding());
    QCOMPARE(session.m_Calls.last(), QStringLiteral("cancel decoding"));
}

void CDecodeWhileRunningTest::ReturnDoesNotCancelAConversion()
{
    // A minute at 48 kHz: converted before it is played.
    const std::string wav =
        QDir::current().filePath(QStringLiteral("minute-48k.wav")).toStdString();
    std::string error;
    QVERIFY2(WriteWavFile(wav, std::vector<int16_t>(48000 * 60, 0), 48000, &error), error.c_str());
    QSignalSpy started(m_pWindow->View(), &CTelvaneView::RecordingStarted);
    m_pWindow->View()->PlayRecording(QString::fromStdString(wav));
    QProgressDialog* pDialog = m_pWindow->View()->ConversionProgress();
    QVERIFY(pDialog != nullptr);
    pDialog->show();
    QTest::keyClick(pDialog, Qt::Key_Return);
    QVERIFY(started.wait(20000));
    QCOMPARE(started.at(0).at(0).toBool(), true);
    QVERIFY2(m_pWindow->Session().m_Calls.last().startsWith(QStringLiteral("play ")),
             qPrintable(m_pWindow->Session().m_Calls.last()));
}

QTEST_MAIN(CDecodeWhileRunningTest)
#include "DecodeWhileRunningTest.moc"
