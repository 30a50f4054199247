// A log folder is taken only when logs can be written there: one that is missing, a file,
// or a folder that takes no new file is refused in words and the logs stay where they were,
// whether the operator chose it or the settings kept it from an earlier run.
#include "FakeSessionWindow.h"
#include "MessageLog.h"
#include "WindowTestScratch.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class CLogFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void AFolderThatCannotTakeTheLogsIsRefused_data();
    void AFolderThatCannotTakeTheLogsIsRefused();

private:
    CWindowTestScratch m_Scratch;
};

void CLogFolderTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
}

void CLogFolderTest::AFolderThatCannotTakeTheLogsIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("bSaved"); // kept in the settings from an earlier run
    // The kernel's own folder: no file can be made there, not even by the superuser.
    QTest::newRow("no new file") << "/proc"
                                 << "no file can be made in it" << false;
    QTest::newRow("no new file, saved") << "/proc"
                                        << "no file can be made in it" << true;
    QTest::newRow("a file") << "notes.txt"
                            << "it is not a folder" << false;
    QTest::newRow("gone, saved") << "gone"
                                 << "it does not exist" << true;
}

void CLogFolderTest::AFolderThatCannotTakeTheLogsIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QFETCH(bool, bSaved);
    QVERIFY(QDir::setCurrent(m_Scratch.Path()));
    const QString path = QDir::current().absoluteFilePath(folder);
    QFile(m_Scratch.FilePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    QSettings().setValue(QStringLiteral("Receiver/LogFolder"), bSaved ? path : before);

    CFakeSessionWindow window;
    if (!bSaved)
        QVERIFY(!window.View()->SetLogFolder(path));
    QCOMPARE(CTelvaneView::LogFolder(), before);
    const QString said = QStringLiteral("Log folder %1 not used: %2").arg(path, reason);
    const QStringList messages = window.Frame()->MessageLog()->Texts();
    QVERIFY2(!messages.isEmpty() && messages.last().startsWith(said),
             qPrintable(messages.join(QLatin1Char('\n'))));
    // Nothing was left behind by the trial.
    QVERIFY(QDir(before).entryList({QStringLiteral(".telvane-probe-*")}, QDir::Hidden).isEmpty());

    // A folder that takes files is taken.
    const QString good = m_Scratch.FilePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(good));
    QVERIFY(window.View()->SetLogFolder(good));
    QCOMPARE(QDir(CTelvaneView::LogFolder()), QDir(good));
    QVERIFY(QDir(good).entryList({QStringLiteral(".telvane-probe-*")}, QDir::Hidden).isEmpty());
}

QTEST_MAIN(CLogFolderTest)
#include "LogFolderTest.moc"
