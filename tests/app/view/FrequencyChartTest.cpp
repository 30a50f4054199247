// The beacon panel fed the seconds of drifting recordings, measured as the engine measures
// them: the chart holds one point a locked second, its trend is the recording's drift, the
// read-out ends at the recording's final carrier; an hour's span and a new reception's
// clock are kept to, and the time axis fits what is held.
#include "FrequencyChart.h"
#include "BeaconPanel.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "lock/BeaconTracker.h"

#include <QtTest>

#include <vector>

class CFrequencyChartTest : public QObject
{
    Q_OBJECT

private slots:
    void HoldsTheSecondsOfADriftingRecordingAndItsTrend_data();
    void HoldsTheSecondsOfADriftingRecordingAndItsTrend();
    void KeepsTheLastHourAndGoesOnAfterANewReception();
    void ReadoutsGiveTheDigitsTheMeasureIsWorth_data();
    void ReadoutsGiveTheDigitsTheMeasureIsWorth();
};

namespace
{

// The recording's seconds as the engine's tracker measures them, in the host's form.
std::vector<RX_BEACON_TRACK> Seconds(const std::vector<int16_t>& samples)
{
    CBeaconTracker tracker;
    tracker.Start();
    std::vector<RX_BEACON_TRACK> seconds;
    std::vector<double> pass(BeaconFormat::kPassSamples);
    for (size_t nAt = 0; nAt + pass.size() <= samples.size(); nAt += pass.size())
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = samples[nAt + n];
        if (!tracker.Feed(pass.data()))
            continue;
        const SBeaconTrack& t = tracker.Last();
        RX_BEACON_TRACK track{};
        track.dSeconds = t.dSeconds;
        track.dFrequencyHz = t.dHz;
        track.dUncertaintyHz = t.dSigmaHz;
        track.dCn0DbHz = t.dCn0DbHz;
        track.dEbN0Db = t.dEbN0Db;
        track.bLocked = t.bLocked ? 1 : 0;
        seconds.push_back(track);
    }
    return seconds;
}

double NumberIn(const QString& text)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

} // namespace

void CFrequencyChartTest::HoldsTheSecondsOfADriftingRecordingAndItsTrend_data()
{
    QTest::addColumn<double>("startHz");
    QTest::addColumn<double>("driftHzPerSec");
    QTest::newRow("rising") << 1580.0 << 0.2;
    QTest::newRow("falling") << 1700.0 << -0.15;
    QTest::newRow("steady") << 1250.0 << 0.0;
}

void CFrequencyChartTest::HoldsTheSecondsOfADriftingRecordingAndItsTrend()
{
    QFETCH(double, startHz);
    QFETCH(double, driftHzPerSec);
    SBeaconOptions options;
    options.dCarrierHz = startHz;
    options.dDriftHzPerSec = driftHzPerSec;
    options.bNoise = true;
    options.dEbN0Db = 14.0;
    const auto blocks = RandomBlocks(2, 11);
    const std::vector<RX_BEACON_TRACK> seconds = Seconds(SynthesizeBeacon(blocks, options));

    CBeaconPanel panel;
    panel.SetTarget(1600.0);
    panel.resize(800, 160);
    panel.show();
    int nLocked = 0;
    for (const RX_BEACON_TRACK& track : seconds)
    {
        panel.ShowTrack(track);
        nLocked += track.bLocked;
    }
    const CFrequencyChart& chart = *panel.Chart();
    QVERIFY(nLocked > static_cast<int>(seconds.size()) - 4); // locked within a few seconds
    QCOMPARE(chart.PointCount(), nLocked);
    QVERIFY(std::fabs(chart.DriftHzPerHour() - driftHzPerSec * 3600.0) < 0.02 * 3600.0);
    // The last point and the read-out: the carrier where the recording ends.
    const double dFinalHz = FinalCarrierHz(blocks.size(), options);
    QVERIFY2(std::fabs(chart.PointHz(chart.PointCount() - 1) - dFinalHz) < 0.5,
             qPrintable(QString::number(chart.PointHz(chart.PointCount() - 1))));
    QVERIFY2(std::fabs(NumberIn(panel.CarrierText()) - dFinalHz) < 0.5,
             qPrintable(panel.CarrierText()));
    QVERIFY(panel.CarrierText().endsWith(QStringLiteral(" Hz")));
    QVERIFY(panel.CarrierText().contains(QChar(0x00b1)));
    // C/N0 is Eb/N0 and the bit rate.
    const double dCn0 = options.dEbN0Db + 10.0 * std::log10(BeaconFormat::kBitRate);
    QVERIFY2(std::fabs(NumberIn(panel.Cn0Text()) - dCn0) < 1.0, qPrintable(panel.Cn0Text()));
    // The range shows every point and the target, in whole steps.
    QVERIFY(chart.LowHz() <= std::min(1600.0, std::min(startHz, dFinalHz)));
    QVERIFY(chart.HighHz() >= std::max(1600.0, std::max(startHz, dFinalHz)));
    QVERIFY(chart.FrequencyStep() > 0.0);
    // Half a minute of audio is shown over the shortest span, not as a speck in an hour.
    QCOMPARE(chart.ShownSeconds(), 120.0);
    QCOMPARE(std::fmod(chart.LowHz(), chart.FrequencyStep()), 0.0);
}

void CFrequencyChartTest::KeepsTheLastHourAndGoesOnAfterANewReception()
{
    CFrequencyChart chart;
    chart.resize(600, 150);
    chart.show();
    // Two receptions of 40 minutes each, the second's clock starting again at 1 s.
    const int nSeconds = 2400;
    for (int nRun = 0; nRun < 2; ++nRun)
        for (int n = 1; n <= nSeconds; ++n)
            chart.AddPoint(n, 1500.0 + nRun * 10.0 + n * 0.001, 0.1);
    QVERIFY(chart.PointCount() <= CFrequencyChart::kCapacity);
    QVERIFY(chart.PointCount() >= CFrequencyChart::kCapacity - 1);
    const double dNewest = chart.PointSeconds(chart.PointCount() - 1);
    QVERIFY(chart.PointSeconds(0) >= dNewest - CFrequencyChart::kSpanSeconds);
    QCOMPARE(chart.ShownSeconds(), CFrequencyChart::kSpanSeconds);
    for (int n = 1; n < chart.PointCount(); ++n)
        QVERIFY(chart.PointSeconds(n) > chart.PointSeconds(n - 1));
    // The newest point is the second reception's last.
    QCOMPARE(chart.PointHz(chart.PointCount() - 1), 1510.0 + nSeconds * 0.001);
    const int nBuilds = chart.OverlayBuilds();
    chart.AddPoint(nSeconds + 1, 1510.0 + (nSeconds + 1) * 0.001, 0.1);
    QCOMPARE(chart.OverlayBuilds(), nBuilds); // a point inside the range redraws no grid
}

void CFrequencyChartTest::ReadoutsGiveTheDigitsTheMeasureIsWorth_data()
{
    QTest::addColumn<int>("locked");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("sigmaHz");
    QTest::addColumn<double>("cn0");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("cn0Text");
    QTest::newRow("strong") << 1 << 1603.4994 << 0.004 << 41.43 << 0 << "1603.499 \u00b1 0.004 Hz"
                            << "41.4 dB-Hz";
    QTest::newRow("weak") << 1 << 1600.31 << 0.2 << 28.0 << 0 << "1600.3 \u00b1 0.2 Hz"
                          << "28.0 dB-Hz";
    QTest::newRow("between") << 1 << 1500.126 << 0.05 << 33.0 << RX_TRACK_CLIPPED
                             << "1500.13 \u00b1 0.05 Hz"
                             << "33.0 dB-Hz, clipped";
    QTest::newRow("no lock") << 0 << -1.0 << 0.0 << -99.0 << 0 << "no lock"
                             << "no carrier";
    QTest::newRow("silence") << 0 << -1.0 << 0.0 << -99.0 << RX_TRACK_LEVEL_LOW << "no lock"
                             << "input too low";
}

void CFrequencyChartTest::ReadoutsGiveTheDigitsTheMeasureIsWorth()
{
    QFETCH(int, locked);
    QFETCH(double, hz);
    QFETCH(double, sigmaHz);
    QFETCH(double, cn0);
    QFETCH(int, flags);
    QFETCH(QString, carrier);
    QFETCH(QString, cn0Text);
    RX_BEACON_TRACK track{};
    track.dSeconds = 5.0;
    track.bLocked = locked;
    track.dFrequencyHz = hz;
    track.dUncertaintyHz = sigmaHz;
    track.dCn0DbHz = cn0;
    track.dEbN0Db = -99.0;
    track.nFlags = flags;
    CBeaconPanel panel;
    panel.ShowTrack(track);
    QCOMPARE(panel.CarrierText(), carrier);
    QCOMPARE(panel.Cn0Text(), cn0Text);
    QCOMPARE(panel.EbN0Text(), QStringLiteral("no carrier"));
    QCOMPARE(panel.Chart()->PointCount(), locked);
}

int RunFrequencyChartTest(int argc, char** argv)
{
    CFrequencyChartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FrequencyChartTest.moc"
