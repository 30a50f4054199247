// One receiver per session: a second start of the real program hands over to the first
// (which comes back from minimised) and ends without a window of its own.
#include "SingleInstance.h"
#include "AlsaFifoDevice.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneApp.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class CSingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void LockIsHeldUntilItsHolderGoes();
    void SecondStartRaisesTheFirstAndEnds();

private:
    QTemporaryDir m_Scratch;
};

void CSingleInstanceTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
}

void CSingleInstanceTest::LockIsHeldUntilItsHolderGoes()
{
    const QString name = QStringLiteral("lock-test");
    auto pFirst = std::make_unique<CSingleInstance>(name);
    QVERIFY(pFirst->Acquire());
    QVERIFY(pFirst->SocketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    CSingleInstance second(name);
    QVERIFY(!second.Acquire());
    // The first has no window up yet: nobody answers, and the second simply ends.
    QVERIFY(!second.AskFirstToShow(200));
    pFirst.reset();
    QVERIFY(second.Acquire());
}

void CSingleInstanceTest::SecondStartRaisesTheFirstAndEnds()
{
    CAlsaFifoDevice capture;
    QVERIFY(capture.IsReady());
    QVERIFY(capture.WriteSamples(std::vector<int16_t>(8 * 2048, 0)));
    QTemporaryDir secondDir; // the second start's working directory
    QVERIFY(secondDir.isValid());

    CTelvaneApp app;
    QProcess second;
    second.setWorkingDirectory(secondDir.path());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    bool bMinimisedBefore = false;
    bool bRestoredAfter = false;
    int nSecondExit = -1;
    QProcess::ExitStatus secondStatus = QProcess::CrashExit;
    QTimer::singleShot(700,
                       [&]
                       {
                           app.MainFrame()->showMinimized();
                           bMinimisedBefore = app.MainFrame()->isMinimized();
                           second.start(QStringLiteral(TELVANE_BINARY), {});
                       });
    connect(&second, &QProcess::finished, this,
            [&](int nExit, QProcess::ExitStatus status)
            {
                nSecondExit = nExit;
                secondStatus = status;
                // The request is answered after the window came forward.
                bRestoredAfter = !app.MainFrame()->isMinimized() && app.MainFrame()->isVisible();
                app.MainFrame()->close();
            });
    // Should the second one hang, end it and the test.
    QTimer::singleShot(15000,
                       [&]
                       {
                           second.kill();
                           if (app.MainFrame())
                               app.MainFrame()->close();
                       });
    QCOMPARE(app.Run(), 0);
    QVERIFY(bMinimisedBefore);
    QCOMPARE(secondStatus, QProcess::NormalExit);
    QCOMPARE(nSecondExit, 0);
    QVERIFY(bRestoredAfter);
    // It ended by itself, so it ran no event loop, and it started no engine: a stop would
    // have left CorData.prn where it ran.
    QVERIFY(!QFile::exists(secondDir.filePath(QStringLiteral("CorData.prn"))));
}

QTEST_MAIN(CSingleInstanceTest)
#include "SingleInstanceTest.moc"
