// The application from start to exit, in the test's own process on the offscreen
// platform: a start on ALSA's default device that ends cleanly, and one that cannot start.
#include "TelvaneApp.h"
#include "AlsaFifoDevice.h"
#include "MainFrame.h"
#include "MessageBoxAnswerer.h"
#include "PrivateUserDirs.h"
#include "WindowPlacement.h"
#include "quadrel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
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
    void StartFailureShowsTheEngineTextAndExitsNonZero();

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
    QTest::addColumn<int>("signal"); // 0: the window is closed
    QTest::newRow("window closed") << 0;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void CTelvaneAppTest::QuitStopsTheEngineWhichWritesItsTable()
{
    QFETCH(int, signal);
    QVERIFY(!QFile::exists(QStringLiteral("CorData.prn")) ||
            QFile::remove(QStringLiteral("CorData.prn")));
    QSettings(QStringLiteral("Brenvale Software"), QStringLiteral("Telvane"))
        .remove(QStringLiteral("WindowPos"));
    CAlsaFifoDevice capture;
    QVERIFY(capture.IsReady());
    QVERIFY(capture.WriteSamples(std::vector<int16_t>(8 * 2048, 0)));

    CTelvaneApp app;
    bool bShown = false;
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

void CTelvaneAppTest::StartFailureShowsTheEngineTextAndExitsNonZero()
{
    // A default capture device that names a card the machine does not have.
    const QString config = m_Scratch.filePath(QStringLiteral("nocard.conf"));
    std::ofstream(config.toStdString()) << "pcm.!default { type hw card 31 }\n";
    ::setenv("ALSA_CONFIG_PATH", config.toLocal8Bit().constData(), 1);

    int nExit = 0;
    QString boxText;
    CTelvaneApp app;
    {
        CMessageBoxAnswerer answerer;
        nExit = app.Run();
        boxText = answerer.Text();
    }
    QCOMPARE(nExit, CTelvaneApp::kExitStartFailed);
    QVERIFY(nExit != 0);
    QVERIFY(app.MainFrame() == nullptr);

    char szEngineText[48] = {};
    fnGetErrorString(szEngineText);
    QVERIFY(szEngineText[0] != '\0');
    QVERIFY2(boxText.contains(QString::fromLatin1(szEngineText)), qPrintable(boxText));
}

QTEST_MAIN(CTelvaneAppTest)
#include "TelvaneAppTest.moc"
