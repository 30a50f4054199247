// "WindowPos" from the settings to the window and back: the round trips of a normal, a
// maximised and an always-on-top window, the values that fall back to the default
// placement, and a placement on a monitor that has gone.
#include "WindowPlacement.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QAction>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{

// Runs real main frames against stored placement strings, and also calls the parser and the
// screen-fitting function directly. The placement tests write or remove this key before they build
// a frame, then check the window that comes up; the round trip also closes the frame and reads the
// key back. All frames share one document, and each is a local of its test, so it is gone before
// the next is built.
const QString kKey = QStringLiteral("WindowPos/WindowPos");

// Builds a new object on each call. QSettings objects for the same organisation and application
// share their data within a process, so a value set through one temporary is visible at once to
// the frame's own. QSettings cannot be copied; returning it like this needs C++17, which
// constructs it directly in the caller.
QSettings Settings()
{
    return QSettings(QStringLiteral("Brenvale Software"), QStringLiteral("Telvane"));
}

} // namespace

class CWindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void RoundTrip_data();
    void RoundTrip();
    void MalformedFallsBackToDefault_data();
    void MalformedFallsBackToDefault();
    void PlacementOffEveryScreenComesBackOntoThePrimary();
    void BringOntoScreens_data();
    void BringOntoScreens();
    void ToolBarShownOnFirstRunKeepsItsVisibility();

private:
    QTemporaryDir m_Scratch;
    // Frames get the bare pointer and do not outlive their test, so the document has to stay until
    // the test object goes. It is made in initTestCase, after the directories and application name
    // are set.
    std::unique_ptr<CTelvaneDoc> m_pDoc;
};

void CWindowPlacementTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    // A QSettings built without arguments takes these two names, so it reaches the same store as
    // Settings().
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
    m_pDoc = std::make_unique<CTelvaneDoc>();
    // The offscreen screen must hold the placements below.
    QVERIFY(
        QGuiApplication::primaryScreen()->availableGeometry().contains(QRect(50, 40, 700, 540)));
}

// Each string has ten numbers. The last four are left, top, right and bottom: 50:40:750:580 is a
// 700 x 540 window at (50, 40). In the first number 32768 goes with always on top and 2 with
// maximised, so 32770 is both. The second number is 1 for a normal window and 3 for a maximised
// one.
void CWindowPlacementTest::RoundTrip_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("topMost");
    QTest::newRow("normal") << "0:1:-1:-1:-1:-1:50:40:750:580"
                            << "0:1:-1:-1:-1:-1:50:40:750:580" << false << false;
    QTest::newRow("maximised keeps its normal rectangle")
        << "2:3:-1:-1:-1:-1:50:40:750:580"
        << "2:3:-1:-1:-1:-1:50:40:750:580" << true << false;
    QTest::newRow("always on top") << "32768:1:-1:-1:-1:-1:50:40:750:580"
                                   << "32768:1:-1:-1:-1:-1:50:40:750:580" << false << true;
    QTest::newRow("maximised and on top") << "32770:3:-1:-1:-1:-1:50:40:750:580"
                                          << "32770:3:-1:-1:-1:-1:50:40:750:580" << true << true;
    // Saved and written differ here: the 2 in second place is not kept, and the window opens
    // normal and writes 1.
    QTest::newRow("closed minimised comes back restored")
        << "0:2:-1:-1:-1:-1:50:40:750:580"
        << "0:1:-1:-1:-1:-1:50:40:750:580" << false << false;
    QTest::newRow("hexadecimal as %i reads it")
        << "0x8000:1:-1:-1:-1:-1:50:40:750:580"
        << "32768:1:-1:-1:-1:-1:50:40:750:580" << false << true;
}

void CWindowPlacementTest::RoundTrip()
{
    QFETCH(QString, saved);
    QFETCH(QString, written);
    QFETCH(bool, maximized);
    QFETCH(bool, topMost);
    Settings().setValue(kKey, saved);
    {
        CMainFrame frame(m_pDoc.get());
        // Comes before the window is shown, because Qt hides a visible widget when its window
        // flags are changed.
        frame.ApplyTopMost();
        frame.ShowAtSavedPlacement();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.isMaximized(), maximized);
        QVERIFY(!frame.isMinimized());
        QCOMPARE(frame.IsTopMost(), topMost);
        QCOMPARE(frame.AlwaysOnTopAction()->isChecked(), topMost);
        QCOMPARE(frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost);
        // normalGeometry() leaves the maximised size out, so the same rectangle is expected in
        // every row.
        QCOMPARE(frame.normalGeometry(), QRect(50, 40, 700, 540));
        QVERIFY(frame.close());
    }
    // Read only after the close, which is when the frame writes its placement.
    QCOMPARE(Settings().value(kKey).toString(), written);
}

void CWindowPlacementTest::MalformedFallsBackToDefault_data()
{
    // Every row with text in it starts with 32768. If any part of a rejected string were still
    // used, the window would come up always on top and the checks on that flag would fail.
    QTest::addColumn<QString>("saved"); // a null string: no value at all
    QTest::newRow("missing") << QString();
    QTest::newRow("empty") << "";
    QTest::newRow("fewer than ten numbers") << "32768:1:-1:-1:-1:-1:50:40:750";
    QTest::newRow("eleven numbers") << "32768:1:-1:-1:-1:-1:50:40:750:580:7";
    QTest::newRow("garbage") << "32768:window:here";
    QTest::newRow("trailing garbage") << "32768:1:-1:-1:-1:-1:50:40:750:580px";
    // Right 50 minus left 750 gives a width of -700; in the next row top and bottom are both 40, a
    // height of 0.
    QTest::newRow("right left of left") << "32768:1:-1:-1:-1:-1:750:40:50:580";
    QTest::newRow("no height") << "32768:1:-1:-1:-1:-1:50:40:750:40";
    QTest::newRow("absurd size") << "32768:1:-1:-1:-1:-1:0:0:900000:580";
    QTest::newRow("number beyond int") << "32768:1:-1:-1:-1:-1:50:40:99999999999999999999:580";
}

void CWindowPlacementTest::MalformedFallsBackToDefault()
{
    QFETCH(QString, saved);
    // Only the "missing" row is null. The "empty" row is an empty string that is not null, so it
    // is stored as a value.
    if (saved.isNull())
        Settings().remove(kKey);
    else
        Settings().setValue(kKey, saved);
    QVERIFY(!CWindowPlacement::Parse(saved.toStdString()).has_value());

    CMainFrame frame(m_pDoc.get());
    frame.ApplyTopMost();
    frame.ShowAtSavedPlacement();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(!frame.SavedPlacement().has_value());
    QVERIFY(!frame.IsTopMost());
    QVERIFY(!frame.AlwaysOnTopAction()->isChecked());
    QVERIFY(!frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!frame.isMaximized());
    // The default placement: as much room as the form would like, as far as the screen
    // allows with a margin for the window manager's frame, and never less than the form needs.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(frame.frameGeometry()));
    // If the form would like 1000 pixels on a screen 800 wide, the window must be at least
    // min(1000, 800 - 16) = 784 wide. The height works the same way with 48.
    QVERIFY(frame.width() >= std::min(frame.sizeHint().width(), screen.width() - 16));
    QVERIFY(frame.height() >= std::min(frame.sizeHint().height(), screen.height() - 48));
    QVERIFY(frame.width() >= frame.minimumSizeHint().width());
    QVERIFY(frame.height() >= frame.minimumSizeHint().height());
}

void CWindowPlacementTest::PlacementOffEveryScreenComesBackOntoThePrimary()
{
    // A 700 x 540 window far beyond the screen: its position is dropped, its size is kept.
    Settings().setValue(kKey, QStringLiteral("0:1:-1:-1:-1:-1:5000:4000:5700:4540"));
    CMainFrame frame(m_pDoc.get());
    frame.ShowAtSavedPlacement();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(frame.frameGeometry().topLeft(), primary.topLeft());
    QCOMPARE(frame.size(), QSize(700, 540));
}

void CWindowPlacementTest::BringOntoScreens_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    // Two monitors side by side, 1920 x 1080 each; the primary on the left.
    QTest::newRow("on the primary") << QRect(100, 80, 660, 540) << QRect(100, 80, 660, 540);
    QTest::newRow("on the second") << QRect(2000, 80, 660, 540) << QRect(2000, 80, 660, 540);
    // Its right edge is at -600 + 660 = 60, so a strip 60 pixels wide is still on the primary, and
    // that is enough to leave it where it is.
    QTest::newRow("partly off the edge") << QRect(-600, 80, 660, 540) << QRect(-600, 80, 660, 540);
    QTest::newRow("where a third monitor was")
        << QRect(4000, 80, 660, 540) << QRect(0, 0, 660, 540);
    QTest::newRow("far above") << QRect(100, -3000, 660, 540) << QRect(0, 0, 660, 540);
    // Ends at x = -2500, off both screens, so it is moved, and its size is cut to the primary's as
    // well.
    QTest::newRow("larger than the primary")
        << QRect(-5000, 80, 2500, 1500) << QRect(0, 0, 1920, 1080);
}

void CWindowPlacementTest::BringOntoScreens()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const QRect primary(0, 0, 1920, 1080);
    const QList<QRect> screens = {primary, QRect(1920, 0, 1920, 1080)};
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(::BringOntoScreens(rect, screens, primary), expected);
}

void CWindowPlacementTest::ToolBarShownOnFirstRunKeepsItsVisibility()
{
    Settings().remove(QStringLiteral("ControlBars"));
    // The order matters. The pass with true leaves the bar shown, as the next pass expects at its
    // start; the pass with false leaves it hidden and so has to be last.
    for (const bool bShow : {true, false})
    {
        {
            CMainFrame frame(m_pDoc.get());
            frame.ShowAtSavedPlacement();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // First run: shown; second: as the first run left it, shown.
            QCOMPARE(frame.ToolBar()->isVisible(), true);
            frame.ToolBar()->setVisible(bShow);
            QVERIFY(frame.close());
        }
        CMainFrame frame(m_pDoc.get());
        frame.ShowAtSavedPlacement();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.ToolBar()->isVisible(), bShow);
        // Every button has a command: Start, Stop, Play, Decode, the repair switch and About.
        QStringList texts;
        for (const QAction* pAction : frame.ToolBar()->actions())
            if (!pAction->isSeparator())
            {
                QVERIFY2(pAction->isEnabled(), qPrintable(pAction->text()));
                texts.append(pAction->text());
            }
        // Compares order as well as wording. The ampersands are part of text() and mark the
        // keyboard mnemonics.
        QCOMPARE(
            texts,
            QStringList({QStringLiteral("&Start"), QStringLiteral("S&top"),
                         QStringLiteral("Play Recording"), QStringLiteral("Decode Recording"),
                         QStringLiteral("&Repair Weak Blocks"), QStringLiteral("About Telvane")}));
        QVERIFY(frame.close());
    }
}

QTEST_MAIN(CWindowPlacementTest)
#include "WindowPlacementTest.moc"
