// The picture's settings and the text size are found again at the next start: a window set
// up one way through its controls and menu writes them at close, and the next window comes
// up the same way, controls, picture and text tabs alike.
#include "DarkPalette.h"
#include "FakeSessionWindow.h"
#include "SignalPlot.h"
#include "TextPanel.h"
#include "WindowTestScratch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// Sets up a window through its own widgets, closes it, then opens a second window and checks what
// it shows. The first window lives in an inner scope, so it is destroyed before the second is
// built and only the stored settings link them. One scratch serves the whole class, so a window
// opens with whatever an earlier row or pass stored, and the tests allow for that before they
// change anything.
class CViewSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void PictureAndTextSettingsAreKeptAcrossARestart_data();
    void PictureAndTextSettingsAreKeptAcrossARestart();
    void DarkPaletteIsKeptAcrossARestart();

private:
    CWindowTestScratch m_Scratch;
};

void CViewSettingsTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
}

void CViewSettingsTest::PictureAndTextSettingsAreKeptAcrossARestart_data()
{
    QTest::addColumn<double>("floorDb");
    QTest::addColumn<double>("topDb");
    QTest::addColumn<int>("spanHz");
    QTest::addColumn<int>("passesPerRow");
    QTest::addColumn<int>("average");
    QTest::addColumn<bool>("bPeakHold");
    QTest::addColumn<int>("textSteps"); // Ctrl++ (positive) or Ctrl+- (negative) presses
    QTest::newRow("narrow and slow, larger text") << -65.0 << -25.0 << 500 << 8 << 4 << true << 3;
    QTest::newRow("whole spectrum, smaller text") << -75.0 << -5.0 << 0 << 2 << 16 << false << -2;
    // Runs after a row that stored -75, -5 and 16, so it also shows that a close replaces older
    // values with the defaults. With zero steps no text size action is triggered.
    QTest::newRow("the defaults") << -80.0 << 0.0 << 0 << 1 << 1 << false << 0;
}

void CViewSettingsTest::PictureAndTextSettingsAreKeptAcrossARestart()
{
    QFETCH(double, floorDb);
    QFETCH(double, topDb);
    QFETCH(int, spanHz);
    QFETCH(int, passesPerRow);
    QFETCH(int, average);
    QFETCH(bool, bPeakHold);
    QFETCH(int, textSteps);
    {
        CFakeSessionWindow window;
        QVERIFY(window.Open());
        // Back to the defaults first: the previous row's settings were read.
        window.View()->SetDisplaySettings(SDisplaySettings{});
        window.View()->SetTextSize(CTelvaneDoc::kDefaultTextPoints);
        // The top is set while the floor is still at its default, then the floor is raised: the
        // first row goes through -80/-25 to -65/-25, so the floor stays below the top throughout.
        window.Control<QDoubleSpinBox>("levelTop")->setValue(topDb);
        window.Control<QDoubleSpinBox>("levelFloor")->setValue(floorDb);
        for (const auto& [pszName, nValue] :
             {std::pair{"span", spanHz}, std::pair{"waterfallSpeed", passesPerRow},
              std::pair{"averaging", average}})
        {
            auto* pBox = window.Control<QComboBox>(pszName);
            // findData looks for the number stored with an item, not its label. A number that is
            // not on offer gives -1, which leaves the box with nothing selected.
            pBox->setCurrentIndex(pBox->findData(nValue));
        }
        // click() toggles, so this relies on the reset above having left the box unchecked.
        if (bPeakHold)
            window.Control<QCheckBox>("peakHold")->click();
        const char* pszSize = textSteps > 0 ? "largerText" : "smallerText";
        for (int n = 0; n < std::abs(textSteps); ++n)
            window.Control<QAction>(pszSize)->trigger();
        QCOMPARE(window.View()->TextSize(), CTelvaneDoc::kDefaultTextPoints + textSteps);
        QVERIFY(window.Frame()->close()); // writes the settings
    }

    CFakeSessionWindow window;
    QVERIFY(window.Open());
    const SDisplaySettings settings = window.View()->Plot()->DisplaySettings();
    QCOMPARE(settings.dMinDb, floorDb);
    QCOMPARE(settings.dMaxDb, topDb);
    QCOMPARE(settings.nSpanHz, spanHz);
    QCOMPARE(settings.nPassesPerRow, passesPerRow);
    QCOMPARE(settings.nAverage, average);
    QCOMPARE(settings.bPeakHold, bPeakHold);
    QCOMPARE(window.Control<QDoubleSpinBox>("levelFloor")->value(), floorDb);
    QCOMPARE(window.Control<QComboBox>("span")->currentData().toInt(), spanHz);
    QCOMPARE(window.Control<QCheckBox>("peakHold")->isChecked(), bPeakHold);
    window.View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabStatus);
    QCOMPARE(window.View()->TextPanel()->font().pointSize(),
             CTelvaneDoc::kDefaultTextPoints + textSteps);
}

void CViewSettingsTest::DarkPaletteIsKeptAcrossARestart()
{
    // Taken before this test opens a window, as the reference for the pass that switches dark off
    // again; the check below fails if the application is already dark here.
    const QColor light = QApplication::palette().color(QPalette::Window);
    const QColor dark = DarkPalette().color(QPalette::Window);
    QVERIFY(light != dark);
    for (const bool bDark : {true, false})
    {
        {
            CFakeSessionWindow window;
            QVERIFY(window.Open());
            QAction* pSwitch = window.Control<QAction>("darkPalette");
            // trigger() toggles, so the state is compared first. The second pass opens dark, as
            // the first one stored it, and needs one trigger to get back to light.
            if (pSwitch->isChecked() != bDark)
                pSwitch->trigger();
            QCOMPARE(window.Frame()->palette().color(QPalette::Window), bDark ? dark : light);
            QVERIFY(window.Frame()->close());
        }
        CFakeSessionWindow window;
        QVERIFY(window.Open());
        QCOMPARE(window.Control<QAction>("darkPalette")->isChecked(), bDark);
        QCOMPARE(window.Frame()->palette().color(QPalette::Window), bDark ? dark : light);
    }
}

QTEST_MAIN(CViewSettingsTest)
#include "ViewSettingsTest.moc"
