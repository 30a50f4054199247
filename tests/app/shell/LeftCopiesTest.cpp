// The 8 kHz copy of a recording that a killed window was playing is removed when the
// receiver next starts; the copies of running receivers and other folders stay.
#include "BeaconSignal.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneApp.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

class CLeftCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void CopyLeftByAKilledWindowGoesAtTheNextStart();

private:
    // The copies' folders in the temporary folder.
    QStringList CopyFolders() const;

    QTemporaryDir m_Scratch;
    QString m_Temp;
};

void CLeftCopiesTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    // A temporary folder of the test's own, for this process and the window it starts.
    m_Temp = m_Scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_Temp));
    qputenv("TMPDIR", QFile::encodeName(m_Temp));
    QCOMPARE(QDir(QDir::tempPath()), QDir(m_Temp));
    // A capture device that names a card the machine does not have: the start fails at once.
    const QString config = m_Scratch.filePath(QStringLiteral("nocard.conf"));
    std::ofstream(config.toStdString()) << "pcm.!default { type hw card 31 }\n";
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config));
}

QStringList CLeftCopiesTest::CopyFolders() const
{
    return QDir(m_Temp).entryList({QStringLiteral("telvane-8k-*")}, QDir::Dirs);
}

void CLeftCopiesTest::CopyLeftByAKilledWindowGoesAtTheNextStart()
{
    // Ten minutes at 48 kHz: played from an 8 kHz copy.
    const QString recording = m_Scratch.filePath(QStringLiteral("pass-48k.wav"));
    std::string error;
    QVERIFY2(
        WriteWavFile(recording.toStdString(), std::vector<int16_t>(48000 * 600, 0), 48000, &error),
        error.c_str());
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(QStringLiteral(TELVANE_BINARY), {recording});
    QVERIFY(window.waitForStarted());
    const QString killedPrefix = QStringLiteral("telvane-8k-%1-").arg(window.processId());
    QTRY_VERIFY_WITH_TIMEOUT(!CopyFolders().filter(killedPrefix).isEmpty(), 20000);
    window.kill();
    QVERIFY(window.waitForFinished());
    QCOMPARE(CopyFolders().filter(killedPrefix).size(), 1);

    // Beside it, a running receiver's copy and a folder that only looks like one.
    const QString running =
        QStringLiteral("telvane-8k-%1-abcdef").arg(QCoreApplication::applicationPid());
    const QString unlike = QStringLiteral("telvane-8k-notes");
    for (const QString& name : {running, unlike})
        QVERIFY(QDir(m_Temp).mkpath(name + QStringLiteral("/recording-8k.wav.d")));

    CTelvaneApp app;
    app.SetArguments({QStringLiteral("telvane")});
    QStringList atStart;
    QTimer closer;
    connect(&closer, &QTimer::timeout,
            [&]
            {
                if (!app.MainFrame())
                    return;
                atStart = CopyFolders();
                app.MainFrame()->close();
            });
    closer.start(300);
    QCOMPARE(app.Run(), 0);
    atStart.sort();
    QStringList kept{running, unlike};
    kept.sort();
    QCOMPARE(atStart, kept);
}

QTEST_MAIN(CLeftCopiesTest)
#include "LeftCopiesTest.moc"
