// A recording's position as the status bar and the decoding dialog show it.
#include "PlayPosition.h"

#include <QtTest>

// Checks PlayPosition::Text against a table of positions and lengths in whole seconds, comparing
// the exact text.
class CPlayPositionTest : public QObject
{
    Q_OBJECT

private slots:
    void Text_data();
    void Text();
};

void CPlayPositionTest::Text_data()
{
    // The rows need their LL suffixes: QTest matches each value's type to its column's and asserts
    // on a plain int.
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("start of a short one") << 0LL << 2LL << "0:00 / 0:02";
    QTest::newRow("minutes against hours") << 723LL << 7200LL << "12:03 / 2:00:00";
    // Each side takes its form from its own value: 3599 gets no hours field although 3600 beside
    // it does.
    QTest::newRow("just below an hour") << 3599LL << 3600LL << "59:59 / 1:00:00";
    QTest::newRow("hours both") << 3661LL << 36000LL << "1:01:01 / 10:00:00";
    // A zero length drops the slash and the second time.
    QTest::newRow("length unknown") << 75LL << 0LL << "1:15";
    QTest::newRow("negative shown as the start") << -5LL << 60LL << "0:00 / 1:00";
}

void CPlayPositionTest::Text()
{
    QFETCH(qlonglong, position);
    QFETCH(qlonglong, length);
    QFETCH(QString, text);
    QCOMPARE(PlayPosition::Text(position, length), text);
}

int RunPlayPositionTest(int argc, char** argv)
{
    CPlayPositionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PlayPositionTest.moc"
