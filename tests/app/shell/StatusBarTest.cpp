// The frame's status bar and its two small dialogs: the UTC clock text, the state pane's
// width following its text, the About box's engine version and the level mixer's absence.
#include "AboutDlg.h"
#include "MainFrame.h"
#include "MessageBoxAnswerer.h"
#include "PrivateUserDirs.h"
#include "StatusClock.h"
#include "TelvaneDoc.h"
#include "quadrel_version.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

// Checks the clock and version formatters directly against tables of values, and drives the rest
// through real frames and dialogs. One document, made in initTestCase, serves the frames that the
// tests build on their own stacks; a test sets its state text, has the frame refresh its panes,
// then measures the label. The locale and level mixer tests change state of the whole process
// (zone, locale, PATH) and put it back before their final checks, because a failed check returns
// at once and later tests run in the same process.
class CStatusBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ClockText_data();
    void ClockText();
    void ClockIsUtcAndEnglishUnderAnotherZoneAndLocale();
    void ClockPaneIsRefreshedEverySecond();
    void StatePaneWidthFollowsItsText();
    void AboutShowsTheEngineVersion_data();
    void AboutShowsTheEngineVersion();
    void AdjLevelWithoutMixerNamesThePackage();
    void AdjLevelStartsPavucontrolOnItsInputTab();

private:
    // Runs pAction while answering the first message box; its text.
    static QString MessageBoxTextDuring(const std::function<void()>& action);

    QTemporaryDir m_Scratch;
    // Declared after the scratch directory, so it is destroyed before that directory is removed.
    // The frames hold a plain pointer to it and are locals of the tests, so they go first.
    std::unique_ptr<CTelvaneDoc> m_pDoc;
};

void CStatusBarTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    m_pDoc = std::make_unique<CTelvaneDoc>();
}

// Day and hour carry no leading zero, minutes and seconds do. The first two rows lie 43200 s
// apart, so 9:05:03 becomes 21:05:03 on the same date, which shows a 24-hour clock.
void CStatusBarTest::ClockText_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("hour before 10") << qint64(983955903) << " 7 Mar 2001     9:05:03 UTC ";
    QTest::newRow("evening") << qint64(983999103) << " 7 Mar 2001     21:05:03 UTC ";
    QTest::newRow("first of the month at midnight")
        << qint64(986083200) << " 1 Apr 2001     0:00:00 UTC ";
    QTest::newRow("leap day") << qint64(951818409) << " 29 Feb 2000     10:00:09 UTC ";
    QTest::newRow("last second of a year")
        << qint64(1798761599) << " 31 Dec 2026     23:59:59 UTC ";
}

void CStatusBarTest::ClockText()
{
    QFETCH(qint64, time);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatUtcClock(static_cast<std::time_t>(time))), text);
}

void CStatusBarTest::ClockIsUtcAndEnglishUnderAnotherZoneAndLocale()
{
    // A German locale of our own, so the test does not depend on what the machine has.
    const QString locales = m_Scratch.filePath(QStringLiteral("locales"));
    QVERIFY(QDir().mkpath(locales));
    const int nMade =
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), locales + QStringLiteral("/de_DE.UTF-8")});
    QVERIFY2(nMade == 0 || nMade == 1, "localedef failed"); // 1: made, with warnings
    ::setenv("LOCPATH", locales.toLocal8Bit().constData(), 1);
    ::setenv("TZ", "Asia/Kolkata", 1); // UTC+5:30: another date, another hour
    ::tzset();
    QVERIFY(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr);

    const std::time_t nTime = 983999103; // 7 Mar 2001 21:05:03 UTC, 8 Mar 02:35 in Kolkata
    char szLocal[64];
    std::tm local = {};
    localtime_r(&nTime, &local);
    // Both traps show in this one text: the zone moves day 7 to 08 and hour 21 to 02, and the
    // locale turns Mar into its German form. A formatter that followed either would fail the last
    // comparison.
    std::strftime(szLocal, sizeof szLocal, "%d %b %H", &local);
    QCOMPARE(QString::fromUtf8(szLocal), QStringLiteral("08 M\u00e4r 02")); // the trap is live
    // Formatted while the German locale and the Kolkata zone are still in force; only the
    // comparison waits until they are undone.
    const std::string text = FormatUtcClock(nTime);

    std::setlocale(LC_ALL, "C");
    ::unsetenv("TZ");
    ::tzset();
    QCOMPARE(QString::fromStdString(text), QStringLiteral(" 7 Mar 2001     21:05:03 UTC "));
}

void CStatusBarTest::ClockPaneIsRefreshedEverySecond()
{
    CMainFrame frame(m_pDoc.get());
    frame.show();
    const QString first = frame.ClockPane()->text();
    // Text must be there as soon as the frame is shown, without waiting for a tick. Even the
    // shortest row of ClockText_data has 28 characters, so an empty or cut-off pane fails.
    QCOMPARE(first.size() > 20, true);
    // The wait runs the event loop, which lets the refresh happen; 2.5 s leaves room for a late
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(frame.ClockPane()->text() != first, 2500);
    // The second may turn between the refresh and this look, on a busy machine.
    const std::time_t nNow = std::time(nullptr);
    const QString shown = frame.ClockPane()->text();
    QVERIFY2(shown == QString::fromStdString(FormatUtcClock(nNow)) ||
                 shown == QString::fromStdString(FormatUtcClock(nNow - 1)),
             qPrintable(shown));
    // One name and version, the engine's, in the title, the status bar and the About box.
    const QString name = QStringLiteral("Telvane %1").arg(QStringLiteral(QUADREL_VERSION_STRING));
    QCOMPARE(frame.windowTitle(), name);
    // The comma ends the match, so a longer version that merely begins with the same digits does
    // not pass.
    QVERIFY(frame.findChild<QLabel*>(QStringLiteral("idleMessage"))->text().startsWith(name + ','));
    CAboutDlg about;
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("programName"))->text(), name);
}

void CStatusBarTest::StatePaneWidthFollowsItsText()
{
    CMainFrame frame(m_pDoc.get());
    frame.show();
    QLabel* pPane = frame.StatePane();
    int nWidths[2] = {};
    // The longer text comes first, so the second round proves that the pane shrinks again and does
    // not just grow.
    const char* const pszTexts[2] = {" Searching for Sync ", " CPU too slow "};
    for (int i = 0; i < 2; ++i)
    {
        m_pDoc->m_StateText = pszTexts[i];
        frame.UpdateStatusPanes();
        QCOMPARE(pPane->text(), QString::fromLatin1(pszTexts[i]));
        nWidths[i] = pPane->width();
        // All of the text fits, measured in the status bar's font.
        const int nTextWidth =
            frame.statusBar()->fontMetrics().horizontalAdvance(QString::fromLatin1(pszTexts[i]));
        QVERIFY2(pPane->contentsRect().width() >= nTextWidth,
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(pPane->contentsRect().width()).arg(nTextWidth)));
        // With the check above this holds the width between the text's own and 2 pixels more, so a
        // fixed generous width fails.
        QVERIFY(pPane->contentsRect().width() <= nTextWidth + 2);
    }
    QVERIFY(nWidths[1] < nWidths[0]);
}

void CStatusBarTest::AboutShowsTheEngineVersion_data()
{
    // The version is a count of hundredths: 16 reads 0.16, 1 needs a padding zero to read 0.01,
    // and 200 keeps both decimals as 2.00.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("version 0.16") << 16 << "libquadrel.so Version = 0.16";
    QTest::newRow("one hundredth") << 1 << "libquadrel.so Version = 0.01";
    QTest::newRow("a whole version") << 200 << "libquadrel.so Version = 2.00";
}

void CStatusBarTest::AboutShowsTheEngineVersion()
{
    QFETCH(int, version);
    QFETCH(QString, text);
    QCOMPARE(CAboutDlg::EngineVersionText(version), text);
    // The box itself asks the engine, which is the version its header names.
    CAboutDlg about;
    // The minor number is padded to two digits, so a minor of 5 would be expected as 05, in line
    // with the table above.
    QCOMPARE(about.EngineVersion()->text(),
             QStringLiteral("libquadrel.so Version = %1.%2")
                 .arg(QUADREL_VERSION_MAJOR)
                 .arg(QUADREL_VERSION_MINOR, 2, 10, QLatin1Char('0')));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Telvane"));
}

QString CStatusBarTest::MessageBoxTextDuring(const std::function<void()>& action)
{
    // Has to exist before the action runs, as the box comes up during it. An empty text is taken
    // by the pavucontrol test to mean that no box appeared.
    CMessageBoxAnswerer answerer;
    action();
    return answerer.Text();
}

void CStatusBarTest::AdjLevelWithoutMixerNamesThePackage()
{
    const QByteArray path = qgetenv("PATH");
    const QString empty = m_Scratch.filePath(QStringLiteral("nomixer"));
    QVERIFY(QDir().mkpath(empty));
    // PATH is replaced, not extended, so a mixer installed on the machine cannot be found through
    // it.
    qputenv("PATH", empty.toLocal8Bit());
    CMainFrame frame(m_pDoc.get());
    const QString text = MessageBoxTextDuring([&] { frame.OnAdjLevel(); });
    qputenv("PATH", path);
    QVERIFY2(text.contains(QStringLiteral("pavucontrol")), qPrintable(text));
}

void CStatusBarTest::AdjLevelStartsPavucontrolOnItsInputTab()
{
    // A stand-in mixer that writes down how it was started.
    const QString bin = m_Scratch.filePath(QStringLiteral("mixer"));
    const QString record = m_Scratch.filePath(QStringLiteral("mixer-args"));
    QVERIFY(QDir().mkpath(bin));
    const QString fake = bin + QStringLiteral("/pavucontrol");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable and run. It writes its arguments to the record file.
    std::ofstream(fake.toStdString())
        << "#!/bin/sh\necho \"$@\" > '" << record.toStdString() << "'\n";
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":" + path);
    CMainFrame frame(m_pDoc.get());
    const QString text = MessageBoxTextDuring([&] { frame.OnAdjLevel(); });
    qputenv("PATH", path);
    QVERIFY2(text.isEmpty(), qPrintable(text));
    // The mixer is a process of its own, so its record may come later. The shell creates the file
    // empty before echo fills it, hence the wait for a size and not for existence.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(record).size() > 0, 5000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Trimming drops the newline that echo adds.
    QCOMPARE(file.readAll().trimmed(), QByteArray("--tab=4"));
}

QTEST_MAIN(CStatusBarTest)
#include "StatusBarTest.moc"
