// The beacon's read-outs belong to one reception: each start or played recording begins a
// chart of its own (the one before kept beside it, greyed), ClearData empties the chart and
// its drift, and the values of a reception that has ended say so.
#include "BeaconPanel.h"
#include "BeaconSignal.h"
#include "FakeSessionWindow.h"
#include "FrequencyChart.h"
#include "WindowTestScratch.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class CReceptionReadoutsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void EachReceptionStartsItsOwnChart_data();
    void EachReceptionStartsItsOwnChart();
    void ClearDataEmptiesTheChartAndItsDrift();
    void ValuesOfAnEndedReceptionAreMarkedAsEnded_data();
    void ValuesOfAnEndedReceptionAreMarkedAsEnded();

private:
    // nSeconds locked seconds of a steady beacon at dHz, the reception's clock from 1 s.
    void Seconds(int nSeconds, double dHz);
    // Plays the test's recording through the fake and waits for its answer.
    bool Play();
    CBeaconPanel* Panel() const { return m_pWindow->View()->BeaconPanel(); }
    CFrequencyChart* Chart() const { return Panel()->Chart(); }

    CWindowTestScratch m_Scratch;
    QString m_Recording;
    std::unique_ptr<CFakeSessionWindow> m_pWindow;
};

void CReceptionReadoutsTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
    m_Recording = m_Scratch.Recording();
    QVERIFY(!m_Recording.isEmpty());
}

void CReceptionReadoutsTest::init()
{
    m_pWindow = std::make_unique<CFakeSessionWindow>();
    QVERIFY(m_pWindow->OpenAndSettle());
}

void CReceptionReadoutsTest::cleanup()
{
    m_pWindow.reset();
}

void CReceptionReadoutsTest::Seconds(int nSeconds, double dHz)
{
    for (int n = 1; n <= nSeconds; ++n)
    {
        RX_BEACON_TRACK track{};
        track.dSeconds = n;
        track.bLocked = 1;
        track.dFrequencyHz = dHz;
        track.dUncertaintyHz = 0.05;
        track.dCn0DbHz = 42.0;
        track.dEbN0Db = 16.0;
        m_pWindow->Session().Pass(&track);
    }
}

bool CReceptionReadoutsTest::Play()
{
    QSignalSpy started(m_pWindow->View(), &CTelvaneView::RecordingStarted);
    m_pWindow->View()->PlayRecording(m_Recording);
    return started.wait(5000) && started.at(0).at(0).toBool();
}

void CReceptionReadoutsTest::EachReceptionStartsItsOwnChart_data()
{
    QTest::addColumn<bool>("bPlayed"); // the second reception: a recording, or Start
    QTest::newRow("a recording after the sound card") << true;
    QTest::newRow("the sound card after a stop") << false;
}

void CReceptionReadoutsTest::EachReceptionStartsItsOwnChart()
{
    QFETCH(bool, bPlayed);
    // Two steady beacons 20 Hz apart: together they would read as a drift.
    Seconds(300, 1620.0);
    QCOMPARE(Chart()->PointCount(), 300);
    if (bPlayed)
        QVERIFY(Play());
    else
    {
        m_pWindow->View()->OnStop();
        QTRY_VERIFY(!m_pWindow->Session().IsBusy());
        m_pWindow->View()->OnStart();
        QTRY_VERIFY(!m_pWindow->Session().IsBusy());
    }
    Seconds(200, 1640.0);
    QCOMPARE(Chart()->PointCount(), 200);
    QCOMPARE(Chart()->DriftHzPerHour(), 0.0);
    QCOMPARE(Chart()->PointHz(0), 1640.0);
    // The chart's range is the new reception's and the target's.
    QVERIFY(Chart()->LowHz() <= 1600.0 && Chart()->HighHz() >= 1640.0);
    QVERIFY(Chart()->HighHz() < 1700.0);
    // The reception before stays beside it in grey, from the same start: against a chart
    // of the new reception alone, what differs under the legend is its grey trace.
    QCOMPARE(Chart()->PreviousPointCount(), 300);
    CFrequencyChart alone;
    alone.resize(Chart()->size());
    alone.SetTarget(Chart()->TargetHz());
    alone.show();
    for (int n = 0; n < Chart()->PointCount(); ++n)
        alone.AddPoint(n + 1.0, Chart()->PointHz(n), 0.05);
    const QImage both = Chart()->grab().toImage();
    const QImage one = alone.grab().toImage();
    QCOMPARE(both.size(), one.size());
    int nGrey = 0;
    int nOther = 0;
    for (int y = 2 * Chart()->fontMetrics().height(); y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x)
        {
            const QColor colour = both.pixelColor(x, y);
            if (colour == one.pixelColor(x, y))
                continue;
            const bool bGrey = std::abs(colour.red() - colour.green()) < 12 &&
                               std::abs(colour.green() - colour.blue()) < 12;
            (bGrey ? nGrey : nOther) += 1;
        }
    QVERIFY2(nGrey > 50 && nOther == 0, qPrintable(QStringLiteral("%1 %2").arg(nGrey).arg(nOther)));
}

void CReceptionReadoutsTest::ClearDataEmptiesTheChartAndItsDrift()
{
    for (int n = 1; n <= 120; ++n)
    {
        RX_BEACON_TRACK track{};
        track.dSeconds = n;
        track.bLocked = 1;
        track.dFrequencyHz = 1600.0 + 0.05 * n;
        track.dUncertaintyHz = 0.05;
        m_pWindow->Session().Pass(&track);
    }
    QVERIFY(Chart()->DriftHzPerHour() > 100.0);
    QVERIFY(Play()); // a reception before, kept in grey
    Seconds(10, 1601.0);
    QCOMPARE(Chart()->PreviousPointCount(), 120);
    m_pWindow->View()->OnClearData();
    QCOMPARE(Chart()->PointCount(), 0);
    QCOMPARE(Chart()->PreviousPointCount(), 0);
    QCOMPARE(Chart()->DriftHzPerHour(), 0.0);
    // The reception goes on: its next second starts the chart again.
    Seconds(1, 1612.0);
    QCOMPARE(Chart()->PointCount(), 1);
}

void CReceptionReadoutsTest::ValuesOfAnEndedReceptionAreMarkedAsEnded_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the recording's end") << "end of recording";
    QTest::newRow("Stop") << "stop";
    QTest::newRow("a failed run") << "failure";
}

void CReceptionReadoutsTest::ValuesOfAnEndedReceptionAreMarkedAsEnded()
{
    QFETCH(QString, end);
    QVERIFY(Play());
    Seconds(20, 1603.0);
    QCOMPARE(Panel()->CarrierText(), QStringLiteral("1603.00 \u00b1 0.05 Hz"));
    if (end == QStringLiteral("end of recording"))
        m_pWindow->Session().State(RXS_END_OF_DATA);
    else if (end == QStringLiteral("stop"))
    {
        m_pWindow->View()->OnStop();
        QTRY_VERIFY(!m_pWindow->Session().IsBusy());
    }
    else
        m_pWindow->Session().State(RXS_ERR_INPUT_TIMEOUT);
    for (const QString& text : {Panel()->CarrierText(), Panel()->Cn0Text(), Panel()->EbN0Text()})
        QVERIFY2(text.endsWith(QStringLiteral(" (ended)")), qPrintable(text));
    QVERIFY(Panel()->CarrierText().startsWith(QStringLiteral("1603.00 \u00b1 0.05 Hz")));
    auto* pCarrier = Panel()->findChild<QLabel*>(QStringLiteral("beaconCarrier"));
    QVERIFY(!pCarrier->isEnabled()); // greyed

    // The next reception shows none of them until it measures its own.
    QVERIFY(Play());
    QCOMPARE(Panel()->CarrierText(), QStringLiteral("no lock"));
    QCOMPARE(Panel()->Cn0Text(), QStringLiteral("no carrier"));
    QVERIFY(pCarrier->isEnabled());
    Seconds(1, 1610.0);
    QCOMPARE(Panel()->CarrierText(), QStringLiteral("1610.00 \u00b1 0.05 Hz"));
}

QTEST_MAIN(CReceptionReadoutsTest)
#include "ReceptionReadoutsTest.moc"
