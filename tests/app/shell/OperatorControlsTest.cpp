// The controls operators expect from other receivers, on the window with a fake session:
// the picture's level range (and Auto), span, speed, averaging and peak hold; tuning by a
// typed frequency, the arrow keys and the wheel; Start and Stop in the Receiver menu on
// their keys, Ctrl+Q, Ctrl+Tab through the tabs; View > Text Size.
#include "DisplayControls.h"
#include "FakeSessionWindow.h"
#include "SignalPlot.h"
#include "TextPanel.h"
#include "WaterfallPalette.h"
#include "WindowTestScratch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

// Drives the real window through its controls, keys and wheel, and reads the outcome from the
// plot, the controls and the calls that the fake session has noted. Spectra go the other way: a
// test fills the session's spectrum and has it deliver a pass. Each test gets a window of its own,
// so settings and noted calls do not carry over in it.
class COperatorControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void LevelRangeSetsTheLineAndTheWaterfallsColours();
    void AutoFitsTheRangeToTheNoiseAndTheStrongestLine();
    void SpanShowsTheFrequenciesAroundTheTuningAndFollowsIt();
    void SpeedGathersPassesIntoARowAndAveragingSmoothsTheLine();
    void PeakHoldKeepsTheHighestLevelOfEachFrequency();
    void TuningByTypingArrowKeysAndWheel_data();
    void TuningByTypingArrowKeysAndWheel();
    void StartStopQuitAndTabsOnTheirKeys();
    void TextSizeFollowsTheViewMenu();

private:
    // Like Session() and Control(), usable only between init() and cleanup(), while the window
    // exists.
    CSignalPlot* Plot() const { return m_pWindow->View()->Plot(); }
    CFakeReceiverSession& Session() const { return m_pWindow->Session(); }
    // A pass whose spectrum is nFloor everywhere but nPeak at bin nPeakBin.
    void Pass(int nFloor, int nPeakBin = -1, int nPeak = 0);
    template <typename T> T* Control(const char* pszName) const
    {
        return m_pWindow->Control<T>(pszName);
    }
    // The tuning calls noted so far, oldest first, with starts, stops and other calls left out.
    QStringList TuneCalls() const { return Session().m_Calls.filter(QStringLiteral("tune ")); }

    // Declared before the window, so the scratch folder outlives it.
    CWindowTestScratch m_Scratch;
    std::unique_ptr<CFakeSessionWindow> m_pWindow;
};

void COperatorControlsTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
}

// Runs before each test. If a check fails here, Qt Test skips that test's body.
void COperatorControlsTest::init()
{
    m_pWindow = std::make_unique<CFakeSessionWindow>();
    QVERIFY(m_pWindow->OpenAndSettle());
    m_pWindow->Frame()->resize(1200, 800);
    // Positions in the plot mean nothing until it is laid out at the new size, and the tests turn
    // them into frequencies and levels at once.
    QTRY_VERIFY(Plot()->IsLaidOut());
}

// Runs after each test, also after one that failed half-way, so no window is left for the next.
void COperatorControlsTest::cleanup()
{
    m_pWindow.reset();
}

// Sets the whole spectrum anew, so nothing of an earlier pass remains in it. A negative bin means
// no peak. The bin is not checked against the size of the spectrum, so the caller must keep within
// it.
void COperatorControlsTest::Pass(int nFloor, int nPeakBin, int nPeak)
{
    std::fill(Session().m_Spectrum.begin(), Session().m_Spectrum.end(), nFloor);
    if (nPeakBin >= 0)
        Session().m_Spectrum[static_cast<size_t>(nPeakBin)] = nPeak;
    Session().Pass();
}

void COperatorControlsTest::LevelRangeSetsTheLineAndTheWaterfallsColours()
{
    Control<QDoubleSpinBox>("levelTop")->setValue(-20.0);
    Control<QDoubleSpinBox>("levelFloor")->setValue(-60.0);
    QCOMPARE(Plot()->DisplaySettings().dMinDb, -60.0);
    QCOMPARE(Plot()->DisplaySettings().dMaxDb, -20.0);
    // The level axis runs from the floor to the top.
    QCOMPARE(Plot()->LevelTicks().front(), -60.0);
    QCOMPARE(Plot()->LevelTicks().back(), -20.0);
    // Rows count downwards: the top level lies on the first row of the area and the floor
    // SpectrumRows() below it.
    QCOMPARE(Plot()->LevelToY(-20.0), Plot()->PlotArea().top());
    QCOMPARE(Plot()->LevelToY(-60.0), Plot()->PlotArea().top() + Plot()->SpectrumRows());
    // The waterfall's colours span the same range: black at the floor and below, white at
    // the top and above.
    const auto valueAt = [](double dDb)
    { return static_cast<int>(std::lround((dDb + 80.0) * 255.0 / 80.0)); };
    // valueAt puts -80 dB at 0 and 0 dB at 255, so -70, -60, -20 and -10 dB become 32, 64, 191 and
    // 223. Rounding leaves 64 a little above the floor (-59.92 dB) and 191 a little below the top
    // (-20.08 dB), and both must still get the end colours.
    QCOMPARE(Plot()->WaterfallColourOf(valueAt(-70.0)), WaterfallPalette::ColourOf(0));
    QCOMPARE(Plot()->WaterfallColourOf(valueAt(-60.0)), WaterfallPalette::ColourOf(0));
    QCOMPARE(Plot()->WaterfallColourOf(valueAt(-20.0)), WaterfallPalette::ColourOf(254));
    QCOMPARE(Plot()->WaterfallColourOf(valueAt(-10.0)), WaterfallPalette::ColourOf(254));
    QVERIFY(Plot()->WaterfallColourOf(valueAt(-40.0)) != WaterfallPalette::ColourOf(0));
    // A line at -40 dB stands half-way up the spectrum.
    Pass(valueAt(-40.0));
    const QRect& area = Plot()->PlotArea();
    const int nMiddle = area.top() + Plot()->SpectrumRows() / 2;
    bool bGreen = false;
    // A few rows either side are allowed: -40 dB rounds to the value 128, which is -39.84 dB and
    // so not exactly half-way.
    for (int y = nMiddle - 2; y <= nMiddle + 2; ++y)
        bGreen |= Plot()->Picture().pixel(area.center().x(), y) == qRgb(0, 255, 0);
    QVERIFY(bGreen);

    // A floor set over the top takes the top along: the range stays at least 10 dB.
    Control<QDoubleSpinBox>("levelFloor")->setValue(-15.0);
    // The floor at -15 passes the top at -20, so the top becomes -15 + 10 = -5, and its spin box
    // must show that as well.
    QCOMPARE(Plot()->DisplaySettings().dMinDb, -15.0);
    QCOMPARE(Plot()->DisplaySettings().dMaxDb, -5.0);
    QCOMPARE(Control<QDoubleSpinBox>("levelTop")->value(), -5.0);
}

void COperatorControlsTest::AutoFitsTheRangeToTheNoiseAndTheStrongestLine()
{
    // Noise at display value 96 (about -50 dB), a line at 200 (about -17 dB).
    Pass(96, 205, 200);
    Control<QToolButton>("autoLevels")->click();
    const SDisplaySettings settings = Plot()->DisplaySettings();
    const double dNoise = CSignalPlot::LevelOf(96);
    const double dLine = CSignalPlot::LevelOf(200);
    // Only bounds are checked, so the margin may change: the floor lies less than 10 dB below the
    // noise, and the top less than 10 dB above the line.
    QVERIFY2(settings.dMinDb < dNoise && settings.dMinDb > dNoise - 10.0,
             qPrintable(QString::number(settings.dMinDb)));
    QVERIFY2(settings.dMaxDb > dLine && settings.dMaxDb < dLine + 10.0,
             qPrintable(QString::number(settings.dMaxDb)));
    // The fitted range must also appear in the spin boxes, or the operator would go on from stale
    // numbers.
    QCOMPARE(Control<QDoubleSpinBox>("levelFloor")->value(), settings.dMinDb);
    QCOMPARE(Control<QDoubleSpinBox>("levelTop")->value(), settings.dMaxDb);
}

void COperatorControlsTest::SpanShowsTheFrequenciesAroundTheTuningAndFollowsIt()
{
    QComboBox* pSpan = Control<QComboBox>("span");
    // Chosen by the item's data, here the span in Hz, so the order and wording of the list may
    // change. A value not in the list would leave nothing selected.
    pSpan->setCurrentIndex(pSpan->findData(500));
    QCOMPARE(Plot()->DisplaySettings().nSpanHz, 500);
    // 500 Hz around the tuning, 1600 Hz.
    const QRect& area = Plot()->PlotArea();
    // Half the span to each side: 1600 - 250 = 1350 and 1600 + 250 = 1850. The other two checks
    // allow 1 Hz, as a pixel need not fall on a whole frequency.
    QCOMPARE(Plot()->XToFrequency(area.left()), 1350);
    QVERIFY(std::abs(Plot()->XToFrequency(area.right()) - 1850) <= 1);
    QVERIFY(std::abs(Plot()->XToFrequency(area.center().x()) - 1600) <= 1);
    for (const double dHz : Plot()->FrequencyTicks())
        QVERIFY(dHz >= 1350.0 && dHz <= 1850.0);
    // A click there tunes to what the pointer shows.
    const int x = area.left() + area.width() / 4;
    // A quarter of the way across, which is about 1350 + 125 = 1475 Hz.
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, QPoint(x, area.top() + 10));
    // The expected frequency is read after the click, so this also needs the span to stay where it
    // was while the click is handled.
    QCOMPARE(TuneCalls().last(), QStringLiteral("tune %1").arg(Plot()->XToFrequency(x)));

    // The tuning near an edge: the span moves to have it in the middle again.
    Session().m_nTuning = 1830;
    // The tuning was changed in the session and not by a control, so the window gets to know of it
    // with this pass.
    Session().Pass();
    QVERIFY(std::abs(Plot()->XToFrequency(area.center().x()) - 1830) <= 1);
    // Back to the whole spectrum.
    pSpan->setCurrentIndex(pSpan->findData(0));
    // The item with data 0 stands for no limit, and the picture starts at 0 Hz again.
    QCOMPARE(Plot()->XToFrequency(area.left()), 0);
}

void COperatorControlsTest::SpeedGathersPassesIntoARowAndAveragingSmoothsTheLine()
{
    QComboBox* pSpeed = Control<QComboBox>("waterfallSpeed");
    pSpeed->setCurrentIndex(pSpeed->findData(4)); // a row a second
    const int nRows = Plot()->WaterfallRows();
    for (int n = 0; n < 8; ++n)
        Pass(100);
    // Four passes make a row, so eight make two. As eight is a multiple of four, this holds even
    // if part of a row had been gathered before.
    QCOMPARE(Plot()->WaterfallRows(), nRows + 2);

    QComboBox* pAverage = Control<QComboBox>("averaging");
    pAverage->setCurrentIndex(pAverage->findData(4));
    Pass(100);
    Pass(200); // a step: the line goes a quarter of the way
    // The line moves by a quarter of the difference: 100 + (200 - 100) / 4 = 125.
    QCOMPARE(Plot()->LineValues()[100], 125);
    pAverage->setCurrentIndex(pAverage->findData(1));
    Pass(200);
    // With averaging 1 the line takes the pass as it is. Had the averaging of 4 still been at
    // work, it would stand near 144.
    QCOMPARE(Plot()->LineValues()[100], 200);
}

void COperatorControlsTest::PeakHoldKeepsTheHighestLevelOfEachFrequency()
{
    Control<QCheckBox>("peakHold")->click();
    QVERIFY(Plot()->DisplaySettings().bPeakHold);
    Pass(80, 300, 220);
    // The peak is gone in the second pass: the line must fall to 80 while the held value stays at
    // 220.
    Pass(80);
    QCOMPARE(Plot()->PeakValues()[300], 220);
    QCOMPARE(Plot()->LineValues()[300], 80);
    // Its line shows in the picture.
    int nPeak = 0;
    const QImage& picture = Plot()->Picture();
    // Counts the pixels in the colour of the peak line. More than ten are asked for, so that a few
    // stray ones do not pass for a line.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            nPeak += QColor(picture.pixel(x, y)) == CSignalPlot::PeakColour();
    QVERIFY(nPeak > 10);
    // Off and on again: it starts afresh.
    Control<QCheckBox>("peakHold")->click();
    Control<QCheckBox>("peakHold")->click();
    Pass(80);
    // 80 and not 220: switching off has dropped the held values, and the first pass afterwards
    // sets them anew.
    QCOMPARE(Plot()->PeakValues()[300], 80);
}

// Each row starts at 1600 Hz and gives the tuning expected after one action, so the difference is
// the size of the step: 1 or 10 Hz.
void COperatorControlsTest::TuningByTypingArrowKeysAndWheel_data()
{
    QTest::addColumn<QString>("where"); // the Tuning field or the picture
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("expectedHz");
    QTest::newRow("typed") << "field"
                           << "type 1234" << 1234;
    QTest::newRow("field, up arrow") << "field"
                                     << "Up" << 1601;
    QTest::newRow("field, down arrow") << "field"
                                       << "Down" << 1599;
    QTest::newRow("field, page up") << "field"
                                    << "PgUp" << 1610;
    QTest::newRow("field, page down") << "field"
                                      << "PgDown" << 1590;
    QTest::newRow("field, wheel") << "field"
                                  << "wheel" << 1601;
    // On the field Ctrl makes the wheel's step larger, from 1 to 10 Hz.
    QTest::newRow("field, Ctrl and wheel") << "field"
                                           << "ctrl wheel" << 1610;
    QTest::newRow("picture, right arrow") << "picture"
                                          << "Right" << 1601;
    QTest::newRow("picture, left arrow") << "picture"
                                         << "Left" << 1599;
    QTest::newRow("picture, Ctrl and right arrow") << "picture"
                                                   << "ctrl Right" << 1610;
    QTest::newRow("picture, page down") << "picture"
                                        << "PgDown" << 1590;
    // On the picture it is the other way round: the plain wheel moves 10 Hz and Ctrl makes it 1
    // Hz.
    QTest::newRow("picture, wheel") << "picture"
                                    << "wheel" << 1610;
    QTest::newRow("picture, Ctrl and wheel") << "picture"
                                             << "ctrl wheel" << 1601;
}

void COperatorControlsTest::TuningByTypingArrowKeysAndWheel()
{
    QFETCH(QString, where);
    QFETCH(QString, input);
    QFETCH(int, expectedHz);
    QWidget* pTarget = where == QStringLiteral("field")
                           ? static_cast<QWidget*>(Control<QSpinBox>("tuning"))
                           : static_cast<QWidget*>(Plot());
    pTarget->setFocus();
    const Qt::KeyboardModifiers modifiers =
        input.startsWith(QStringLiteral("ctrl ")) ? Qt::ControlModifier : Qt::NoModifier;
    // The last word is what to do: "ctrl wheel" gives "wheel", "type 1234" gives "1234", and a
    // single word stays as it is.
    const QString what = input.section(QLatin1Char(' '), -1);
    if (input.startsWith(QStringLiteral("type ")))
    {
        // Selects the old number, so that the digits typed replace it and are not added to it.
        QTest::keyClick(pTarget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pTarget, what);
        QVERIFY(TuneCalls().isEmpty()); // not at every digit
        // Return ends the typing, and only now may the tuning call go out.
        QTest::keyClick(pTarget, Qt::Key_Return);
    }
    else if (what == QStringLiteral("wheel"))
    {
        const QPoint at =
            pTarget == Plot() ? Plot()->PlotArea().center() : pTarget->rect().center();
        // An angle of 120 is one notch of an ordinary wheel, turned away from the operator, which
        // must tune upwards.
        QWheelEvent wheel(at, pTarget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pTarget, &wheel);
    }
    else
    {
        // A name not listed here falls through to the left arrow, so a new row with another key
        // needs a branch of its own.
        const Qt::Key key = what == QStringLiteral("Up")       ? Qt::Key_Up
                            : what == QStringLiteral("Down")   ? Qt::Key_Down
                            : what == QStringLiteral("PgUp")   ? Qt::Key_PageUp
                            : what == QStringLiteral("PgDown") ? Qt::Key_PageDown
                            : what == QStringLiteral("Right")  ? Qt::Key_Right
                                                               : Qt::Key_Left;
        QTest::keyClick(pTarget, key, modifiers);
    }
    // The whole list is compared, so one action must give exactly one call. A second call, even to
    // the same frequency, fails.
    QCOMPARE(TuneCalls(), QStringList(QStringLiteral("tune %1").arg(expectedHz)));
    // The view's text and the plot's cursor have to follow the tuning too.
    QCOMPARE(m_pWindow->View()->TuningText(), QStringLiteral("%1 Hz").arg(expectedHz));
    QCOMPARE(Plot()->CursorFrequency(), expectedHz);
}

void COperatorControlsTest::StartStopQuitAndTabsOnTheirKeys()
{
    // Start and Stop in the Receiver menu, with their keys.
    QMenu* pReceiver = nullptr;
    for (QAction* pAction : m_pWindow->Frame()->menuBar()->actions())
        if (pAction->text() == QStringLiteral("&Receiver"))
            pReceiver = pAction->menu();
    QVERIFY(pReceiver != nullptr);
    QStringList items;
    // Entries without keys, such as separators, are passed over. The rest are joined as text and
    // keys, as in "&Start Ctrl+R".
    for (QAction* pAction : pReceiver->actions())
        if (!pAction->shortcut().isEmpty())
            items << pAction->text() + QLatin1Char(' ') + pAction->shortcut().toString();
    QVERIFY2(items.contains(QStringLiteral("&Start Ctrl+R")) &&
                 items.contains(QStringLiteral("S&top Ctrl+.")),
             qPrintable(items.join(QStringLiteral(", "))));
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(Session().m_Calls.last(), QStringLiteral("stop"));
    // The stop has to be finished before Ctrl+R is pressed, so that the start does not meet a
    // session that is still busy.
    QTRY_VERIFY(!Session().IsBusy());
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(Session().m_Calls.last(), QStringLiteral("start"));
    QTRY_VERIFY(!Session().IsBusy());

    // Ctrl+Tab and Ctrl+Shift+Tab go round the tabs, also from a text tab's panel.
    QTabBar* pTabs = m_pWindow->View()->Tabs();
    // Tab 8 is the last one, so the next step forward has to wrap round to 0.
    QCOMPARE(pTabs->currentIndex(), 8);
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pTabs->currentIndex(), 0);
    m_pWindow->View()->TextPanel()->setFocus();
    // Sent to the panel itself, since a text widget with the focus could keep Tab for its own use.
    QTest::keyClick(m_pWindow->View()->TextPanel(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pTabs->currentIndex(), 1);
    // Qt reports Shift+Tab as Key_Backtab, so a shortcut on Key_Tab with Shift need not match it.
    QTest::keyClick(m_pWindow->View()->TextPanel(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pTabs->currentIndex(), 0);
    QTest::keyClick(m_pWindow->View()->TextPanel(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    // Back from the first tab to the last: the round closes in this direction too.
    QCOMPARE(pTabs->currentIndex(), 8);

    // Ctrl+Q closes the window.
    QVERIFY(m_pWindow->Frame()->isVisible());
    // Comes last, as the window is closed afterwards and takes no more keys. cleanup() then
    // destroys it.
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_pWindow->Frame()->isVisible());
}

void COperatorControlsTest::TextSizeFollowsTheViewMenu()
{
    // Readable by default.
    QCOMPARE(m_pWindow->View()->TextSize(), 10);
    m_pWindow->View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);
    CTextPanel* pPanel = m_pWindow->View()->TextPanel();
    QVERIFY(pPanel != nullptr);
    QCOMPARE(pPanel->font().pointSize(), 10);
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Plus, Qt::ControlModifier);
    // The equals key counts as plus, for keyboards where plus needs Shift. Each press adds a
    // point: 10, 11, 12.
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(m_pWindow->View()->TextSize(), 12);
    QCOMPARE(m_pWindow->View()->TextPanel()->font().pointSize(), 12);
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(m_pWindow->View()->TextPanel()->font().pointSize(), 11);
    // Goes back to the default of 10 from whatever size is set, here from 11.
    QTest::keyClick(m_pWindow->Frame(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(m_pWindow->View()->TextPanel()->font().pointSize(), 10);
    // A panel too narrow for a dump's lines at the size chosen keeps the size and scrolls
    // sideways.
    for (int n = 0; n < 8; ++n)
        QTest::keyClick(m_pWindow->Frame(), Qt::Key_Plus, Qt::ControlModifier);
    // One line of 70 characters, put straight into the document without the window being told.
    m_pWindow->Doc().m_RawText = std::string(70, '0') + "\n";
    // Leaving the tab and coming back makes the window show the text that was just set.
    m_pWindow->View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabStatus);
    m_pWindow->View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);
    m_pWindow->Frame()->resize(m_pWindow->Frame()->minimumSizeHint());
    // Fetched again, as the tabs have been changed since the pointer was taken.
    pPanel = m_pWindow->View()->TextPanel();
    QTRY_VERIFY(pPanel->horizontalScrollBar()->maximum() > 0);
    // Eight presses from 10 give 18. The text was not made smaller to fit the narrow panel.
    QCOMPARE(pPanel->font().pointSize(), 18);
}

QTEST_MAIN(COperatorControlsTest)
#include "OperatorControlsTest.moc"
