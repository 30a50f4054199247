// The application from start to exit, in the test's own process on the offscreen
// platform: a start on ALSA's default device that ends cleanly, and one without a sound
// card that opens the window anyway and plays the recording named on the command line.
#include "TelvaneApp.h"
#include "AlsaFifoDevice.h"
#include "BeaconSignal.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "WindowPlacement.h"
#include "quadrel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <fstream>

class CTelvaneAppTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void QuitStopsTheEngineWhichWritesItsTable_data();
    void QuitStopsTheEngineWhichWritesItsTable();
    void WithoutASoundCardTheWindowOpensSaysWhyAndPlaysTheNamedRecording_data();
    void WithoutASoundCardTheWindowOpensSaysWhyAndPlaysTheNamedRecording();

private:
    QTemporaryDir m_Scratch; // the engine writes "CorData.prn" here
};

void CTelvaneAppTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
}

void CTelvaneAppTest::QuitStopsTheEngineWhichWritesItsTable_data()
{
    QTest::addColumn<int>("signal");       // 0: the window is closed
    QTest::addColumn<bool>("duringStart"); // the signal comes before the engine has started
    QTest::newRow("window closed") << 0 << false;
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGTERM during the start") << SIGTERM << true;
    QTest::newRow("SIGINT during the start") << SIGINT << true;
}

void CTelvaneAppTest::QuitStopsTheEngineWhichWritesItsTable()
{
    QFETCH(int, signal);
    QFETCH(bool, duringStart);
    QVERIFY(!QFile::exists(QStringLiteral("CorData.prn")) ||
            QFile::remove(QStringLiteral("CorData.prn")));
    QSettings(QStringLiteral("Brenvale Software"), QStringLiteral("Telvane"))
        .remove(QStringLiteral("WindowPos"));
    CAlsaFifoDevice capture;
    QVERIFY(capture.IsReady());
    QVERIFY(capture.WriteSamples(std::vector<int16_t>(8 * 2048, 0)));

    CTelvaneApp app;
    bool bShown = false;
    if (duringStart)
    {
        // Before there is a window or an event loop: the window closes once they are (its
        // placement, checked below, is written by that close).
        std::raise(signal);
        bShown = true;
    }
    else
        QTimer::singleShot(700,
                           [&]
                           {
                               bShown = app.MainFrame() && app.MainFrame()->isVisible();
                               if (signal != 0)
                                   std::raise(signal);
                               else if (app.MainFrame())
                                   app.MainFrame()->close();
                           });
    QCOMPARE(app.Run(), 0);
    QVERIFY(bShown);
    QVERIFY(app.MainFrame() == nullptr);
    QVERIFY(QFile::exists(QStringLiteral("CorData.prn")));
    // The placement is written too, so the next start finds the window where it was.
    QSettings settings(QStringLiteral("Brenvale Software"), QStringLiteral("Telvane"));
    const QString windowPos = settings.value(QStringLiteral("WindowPos/WindowPos")).toString();
    QVERIFY2(CWindowPlacement::Parse(windowPos.toStdString()).has_value(), qPrintable(windowPos));
}

void CTelvaneAppTest::WithoutASoundCardTheWindowOpensSaysWhyAndPlaysTheNamedRecording_data()
{
    QTest::addColumn<bool>("bNamedRecording");
    QTest::newRow("no arguments") << false;
    QTest::newRow("telvane recording.wav") << true;
}

void CTelvaneAppTest::WithoutASoundCardTheWindowOpensSaysWhyAndPlaysTheNamedRecording()
{
    QFETCH(bool, bNamedRecording);
    // A default capture device that names a card the machine does not have.
    const QString config = m_Scratch.filePath(QStringLiteral("nocard.conf"));
    std::ofstream(config.toStdString()) << "pcm.!default { type hw card 31 }\n";
    ::setenv("ALSA_CONFIG_PATH", config.toLocal8Bit().constData(), 1);

    // Two seconds of the beacon's idle pattern: short, so that its end comes soon.
    SBeaconOptions options;
    options.nIdleBefore = 100;
    const QString recording = m_Scratch.filePath(QStringLiteral("recording.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(recording.toStdString(), SynthesizeBeacon({}, options), 8000, &error),
             error.c_str());

    CTelvaneApp app;
    QStringList arguments{QStringLiteral("telvane")};
    if (bNamedRecording)
        arguments << recording;
    app.SetArguments(arguments);

    bool bShown = false;
    QString message;
    std::string stateAfterStart;
    std::string stateAtTheEnd;
    bool bPlayed = false;
    QTimer::singleShot(0,
                       [&]
                       {
                           CMainFrame* pFrame = app.MainFrame();
                           bShown = pFrame && pFrame->isVisible();
                           if (!pFrame)
                               return qApp->quit();
                           CTelvaneView* pView = pFrame->View();
                           QSignalSpy started(pView, &CTelvaneView::RecordingStarted);
                           QSignalSpy messages(pView, &CTelvaneView::StatusMessage);
                           if (!bNamedRecording)
                           {
                               message = pFrame->statusBar()->currentMessage();
                               stateAfterStart = app.Document()->m_StateText;
                               // Start tries the sound card again and says why once more.
                               pView->OnStart();
                               if (messages.wait(10000))
                                   message += QLatin1Char('|') + messages.last().at(0).toString();
                               pView->PlayRecording(recording);
                           }
                           bPlayed = (!started.isEmpty() || started.wait(10000)) &&
                                     started.last().at(0).toBool();
                           // The engine ends the run by itself at the recording's end.
                           (void)QTest::qWaitFor(
                               [&] {
                                   return app.Document()->m_StateText ==
                                          CTelvaneView::StateTextOf(RXS_END_OF_DATA);
                               },
                               20000);
                           stateAtTheEnd = app.Document()->m_StateText;
                           pFrame->close();
                       });
    QCOMPARE(app.Run(), 0);
    QVERIFY(bShown);
    QVERIFY(bPlayed);
    QCOMPARE(stateAtTheEnd, std::string(CTelvaneView::StateTextOf(RXS_END_OF_DATA)));
    if (bNamedRecording)
        return;

    QCOMPARE(stateAfterStart, std::string(CTelvaneView::kNoSoundCardState));
    // Both the first start and Start name ALSA's device and reason and the engine's text.
    char szEngineText[48] = {};
    fnGetErrorString(szEngineText);
    QString engineText = QString::fromLatin1(szEngineText).trimmed();
    engineText.replace(QLatin1Char('\n'), QStringLiteral(", "));
    const QStringList parts = message.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 2);
    for (const QString& part : parts)
    {
        QVERIFY2(part.contains(QStringLiteral("default: ")), qPrintable(part));
        QVERIFY2(part.contains(QStringLiteral("No such")), qPrintable(part));
        QVERIFY2(!engineText.isEmpty() && part.contains(engineText), qPrintable(part));
    }
}

QTEST_MAIN(CTelvaneAppTest)
#include "TelvaneAppTest.moc"
