// Every time the window shows is UTC, whatever the machine's zone: the messages' times (and
// their area says so), the clock, the times in the exported record.
#include "FakeSessionWindow.h"
#include "MessageLog.h"
#include "WindowTestScratch.h"

#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <ctime>

class CUtcTimesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void TimesAreUtcTenHoursFromTheLocalZone();

private:
    CWindowTestScratch m_Scratch;
};

void CUtcTimesTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
    // Ten hours east of Greenwich, all year round.
    ::setenv("TZ", "TEN-10", 1);
    ::tzset();
}

void CUtcTimesTest::TimesAreUtcTenHoursFromTheLocalZone()
{
    CFakeSessionWindow window;
    QVERIFY(window.Open());
    CMessageLog* pLog = window.Frame()->MessageLog();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    pLog->Add(QStringLiteral("a message"));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QString line = pLog->item(pLog->count() - 1)->text();
    const QString time = line.left(8);
    QVERIFY2(time >= before.toString(QStringLiteral("HH:mm:ss")) &&
                 time <= after.toString(QStringLiteral("HH:mm:ss")),
             qPrintable(line));
    auto* pDock = window.Frame()->findChild<QDockWidget*>(QStringLiteral("messagesDock"));
    QVERIFY(pDock != nullptr);
    QVERIFY2(pDock->windowTitle().contains(QStringLiteral("UTC")),
             qPrintable(pDock->windowTitle()));
    QVERIFY2(
        window.Frame()->ClockPane()->text().contains(before.toString(QStringLiteral("H:mm:"))) ||
            window.Frame()->ClockPane()->text().contains(after.toString(QStringLiteral("H:mm:"))),
        qPrintable(window.Frame()->ClockPane()->text()));

    // A block received now is kept with the UTC time in the export.
    CFakeReceiverSession::Bytes block{};
    block[0] = 'X';
    window.Session().Block(block, true);
    const QString record = QString::fromStdString(window.Doc().m_Received.Text());
    QVERIFY2(record.contains(after.toString(QStringLiteral("yyyy-MM-dd HH:"))) ||
                 record.contains(before.toString(QStringLiteral("yyyy-MM-dd HH:"))),
             qPrintable(record.left(200)));
}

QTEST_MAIN(CUtcTimesTest)
#include "UtcTimesTest.moc"
