// The plot under a dark palette, at whatever scale factor the environment sets (the test
// runs at 1 and at 2): it is shown with a spectrum that has one strong peak, its
// screenshot goes to the test's working directory as plot-dark-scale<N>.png, and the
// screenshot must show the trace, the peak at its frequency's column, the grid and the
// axis labels against the black background.
#include "DarkPalette.h"
#include "SignalPlot.h"

#include <QApplication>
#include <QPalette>
#include <QtTest>

class CPlotLookTest : public QObject
{
    Q_OBJECT

private slots:
    void PlotStaysVisibleUnderADarkPalette();
};

namespace
{

bool IsGreen(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 100 && qBlue(pixel) < 100;
}

} // namespace

void CPlotLookTest::PlotStaysVisibleUnderADarkPalette()
{
    QApplication::setPalette(DarkPalette());
    CSignalPlot plot;
    plot.setPalette(DarkPalette());
    plot.resize(640, 360);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));

    // A floor at -60 dB and a peak at full scale in the bin of 1000 Hz.
    constexpr int kPeakBin = 128; // 128 x 7.8125 Hz
    int values[CSignalPlot::kValueCount] = {};
    for (int i = 1; i <= CSignalPlot::kLastBin; ++i)
        values[i] = 64;
    values[kPeakBin] = 255;
    const int vectors[CSignalPlot::kVectorInts] = {};
    plot.SetCursorFrequency(1600);
    for (int n = 0; n < 3; ++n)
        plot.ShowSpectrum(values, 0, vectors);

    const QImage shot = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dScale = plot.devicePixelRatioF();
    const QString name = QStringLiteral("plot-dark-scale%1.png").arg(qRound(dScale));
    QVERIFY(shot.save(QDir::current().filePath(name)));
    QCOMPARE(shot.width(), qRound(plot.width() * dScale));

    // The peak's column carries green near the top of the spectrum area.
    const QRect area = plot.PlotArea();
    const int nPeakX = qRound(plot.FrequencyToX(1000) * dScale);
    bool bPeakSeen = false;
    for (int dx = -2 * qRound(dScale); dx <= 2 * qRound(dScale) && !bPeakSeen; ++dx)
        for (int y = qRound(area.top() * dScale); y < qRound((area.top() + 8) * dScale); ++y)
            bPeakSeen = bPeakSeen || IsGreen(shot.pixel(nPeakX + dx, y));
    QVERIFY2(bPeakSeen, qPrintable(name));

    // The floor's trace, the grid and light label text all show on the dark picture.
    int nGreen = 0;
    int nGrid = 0;
    int nLabel = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
        {
            const QRgb pixel = shot.pixel(x, y);
            nGreen += IsGreen(pixel);
            nGrid += QColor(pixel) == CSignalPlot::GridColour();
            nLabel += qGray(pixel) > 150 && !IsGreen(pixel);
        }
    QVERIFY2(nGreen >= area.width() * dScale / 2, qPrintable(QString::number(nGreen)));
    QVERIFY2(nGrid >= area.width() * dScale, qPrintable(QString::number(nGrid)));
    QVERIFY2(nLabel >= 200 * dScale * dScale, qPrintable(QString::number(nLabel)));
    // The margin under the plot area, where the frequency labels stand, is not the
    // palette's window colour: the plot paints its own background.
    QCOMPARE(QColor(shot.pixel(1, shot.height() - 1)), QColor(0, 0, 0));
}

QTEST_MAIN(CPlotLookTest)
#include "PlotLookTest.moc"
