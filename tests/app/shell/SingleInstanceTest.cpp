// One receiver per session: a second start of the real program hands over to the first
// (which comes back from minimised, and plays the recording the second was started with)
// and ends without a window of its own.
#include "SingleInstance.h"
#include "AlsaFifoDevice.h"
#include "BeaconSignal.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneApp.h"
#include "TelvaneView.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

// Should the second start hang, ends it and the first's event loop after 15 s.
void EndIfItHangs(QProcess& second, CTelvaneApp& app)
{
    QTimer::singleShot(15000, &second,
                       [&second, &app]
                       {
                           second.kill();
                           if (app.MainFrame())
                               app.MainFrame()->close();
                       });
}

} // namespace

class CSingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void LockIsHeldUntilItsHolderGoes();
    void SecondStartRaisesTheFirstAndEnds();
    void SecondStartWithARecordingPlaysItInTheFirst();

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
    // Each timer goes with the test's second process, so none fires into a later test.
    QTimer::singleShot(700, &second,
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
    EndIfItHangs(second, app);
    QCOMPARE(app.Run(), 0);
    QVERIFY(bMinimisedBefore);
    QCOMPARE(secondStatus, QProcess::NormalExit);
    QCOMPARE(nSecondExit, 0);
    QVERIFY(bRestoredAfter);
    // It ended by itself, so it ran no event loop, and it started no engine: a stop would
    // have left CorData.prn where it ran.
    QVERIFY(!QFile::exists(secondDir.filePath(QStringLiteral("CorData.prn"))));
}

void CSingleInstanceTest::SecondStartWithARecordingPlaysItInTheFirst()
{
    CAlsaFifoDevice capture;
    QVERIFY(capture.IsReady());
    QVERIFY(capture.WriteSamples(std::vector<int16_t>(8 * 2048, 0)));
    // The recording is named relative to the second start's own working directory.
    QTemporaryDir secondDir;
    QVERIFY(secondDir.isValid());
    const QString recording = secondDir.filePath(QStringLiteral("pass one.wav"));
    std::string error;
    QVERIFY2(
        WriteWavFile(recording.toStdString(), SynthesizeBeacon({}, SBeaconOptions{}), 8000, &error),
        error.c_str());

    CTelvaneApp app;
    QProcess second;
    second.setWorkingDirectory(secondDir.path());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList played;
    int nSecondExit = -1;
    // Each timer goes with the test's second process, so none fires into a later test.
    QTimer::singleShot(700, &second,
                       [&]
                       {
                           connect(app.MainFrame()->View(), &CTelvaneView::RecordingStarted, this,
                                   [&](bool bPlaying) {
                                       played << (bPlaying ? QStringLiteral("playing")
                                                           : QStringLiteral("refused"));
                                   });
                           second.start(QStringLiteral(TELVANE_BINARY),
                                        {QStringLiteral("pass one.wav")});
                       });
    connect(&second, &QProcess::finished, this, [&](int nExit) { nSecondExit = nExit; });
    QTimer::singleShot(300, &second,
                       [&]
                       {
                           auto* pPoll = new QTimer(&second);
                           connect(pPoll, &QTimer::timeout,
                                   [&]
                                   {
                                       if (!played.isEmpty() && nSecondExit >= 0)
                                           app.MainFrame()->close();
                                   });
                           pPoll->start(50);
                       });
    EndIfItHangs(second, app);
    QCOMPARE(app.Run(), 0);
    QCOMPARE(nSecondExit, 0);
    QCOMPARE(played, QStringList(QStringLiteral("playing")));
    QVERIFY(!QFile::exists(secondDir.filePath(QStringLiteral("CorData.prn"))));
}

QTEST_MAIN(CSingleInstanceTest)
#include "SingleInstanceTest.moc"
