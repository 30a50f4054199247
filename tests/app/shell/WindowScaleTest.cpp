// The window on a 1600 x 1000 screen at scale factor 2 (800 x 500 logical pixels), as on a
// small high-density laptop: it fits, at its first start and maximised, with every part of
// the form on the screen; its minimum width does not grow with what the read-outs say; and
// under a dark palette the toolbar's icons stand out from the toolbar.
#include "BeaconPanel.h"
#include "DarkPalette.h"
#include "FakeSessionWindow.h"
#include "WindowTestScratch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Measures the window's geometry and its painted pixels on a simulated screen, with a fake session
// feeding the read-outs. The program has its own main, which describes the screen in a file and
// sets the environment before the application object exists; initTestCase then confirms that the
// screen came out as described. Widget sizes are in logical pixels, while the grabbed toolbar
// image is in device pixels, two to each logical one.
class CWindowScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void FitsTheScreenAtScaleTwo_data();
    void FitsTheScreenAtScaleTwo();
    void MinimumWidthDoesNotGrowWithTheReadouts();
    void ToolbarIconsShowOnADarkPalette();

private:
    CWindowTestScratch m_Scratch;
};

void CWindowScaleTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // geometry() is in logical pixels, so 800 x 500 times 2 must give 1600 x 1000. If the screen
    // file or the scale factor had not been taken up, the run would stop here and not measure the
    // wrong screen.
    QCOMPARE(pScreen->geometry().size() * pScreen->devicePixelRatio(), QSize(1600, 1000));
    QCOMPARE(pScreen->devicePixelRatio(), 2.0);
}

void CWindowScaleTest::FitsTheScreenAtScaleTwo_data()
{
    QTest::addColumn<bool>("bMaximised");
    QTest::newRow("first start") << false;
    QTest::newRow("maximised") << true;
}

void CWindowScaleTest::FitsTheScreenAtScaleTwo()
{
    QFETCH(bool, bMaximised);
    CFakeSessionWindow window;
    QVERIFY(window.Open());
    CMainFrame* pFrame = window.Frame();
    if (bMaximised)
        pFrame->showMaximized();
    // Lets the event loop deliver the resize and layout events, so that the sizes below are the
    // settled ones.
    QTest::qWait(50);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(pFrame->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(pFrame->frameGeometry().width())
                            .arg(pFrame->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // Every layout got its minimum: nothing is squeezed or cut.
    const QSize minimum = pFrame->minimumSizeHint();
    QVERIFY2(
        minimum.width() <= pFrame->width() && minimum.height() <= pFrame->height(),
        qPrintable(QStringLiteral("minimum %1x%2").arg(minimum.width()).arg(minimum.height())));
    // The picture has room, and the parts under it are inside the window.
    QVERIFY2(window.View()->Plot()->height() >= 100,
             qPrintable(QString::number(window.View()->Plot()->height())));
    const QRect inside = pFrame->rect();
    // The casts give the list one element type; without them the pointer types differ and the
    // loop's list cannot be deduced.
    for (QWidget* pPart : {static_cast<QWidget*>(window.View()->BeaconPanel()),
                           static_cast<QWidget*>(window.View()->Tabs()),
                           static_cast<QWidget*>(window.Control<QPushButton>("stop")),
                           static_cast<QWidget*>(window.Control<QWidget>("displayControls")),
                           static_cast<QWidget*>(pFrame->statusBar())})
    {
        QVERIFY(pPart != nullptr);
        QVERIFY2(pPart->isVisible(), qPrintable(pPart->objectName()));
        // The part's rectangle is moved into the frame's coordinates, where the frame's own rect()
        // starts at (0, 0), so nested parts can be compared with it directly.
        const QRect at(pPart->mapTo(pFrame, QPoint(0, 0)), pPart->size());
        QVERIFY2(inside.contains(at), qPrintable(pPart->objectName()));
    }
}

void CWindowScaleTest::MinimumWidthDoesNotGrowWithTheReadouts()
{
    CFakeSessionWindow window;
    QVERIFY(window.Open());
    CMainFrame* pFrame = window.Frame();
    // The reference is taken before the session delivers anything, while the read-outs still have
    // their opening texts.
    const int nWidth = pFrame->minimumSizeHint().width();

    // Long words in every read-out.
    CFakeReceiverSession& session = window.Session();
    CFakeReceiverSession::Bytes block{};
    // The flag is false for every third block: 400 of the 1200 are passed with false and 800 with
    // true, so counts of both kinds reach several digits.
    for (int n = 0; n < 1200; ++n)
        session.Block(block, n % 3 != 0);
    RX_CODED_FRAME frame{};
    for (int n = 0; n < 150; ++n)
        session.Frame(frame);
    RX_BEACON_TRACK track{};
    track.dSeconds = 1.0;
    track.bLocked = 1;
    track.dFrequencyHz = 1612.345678;
    track.dUncertaintyHz = 0.0011;
    track.dCn0DbHz = 45.0;
    track.dEbN0Db = 19.0;
    track.nFlags = RX_TRACK_CLIPPED;
    session.Pass(&track);
    session.State(RXS_END_OF_DATA);
    window.View()->BeaconPanel()->ShowLockState(
        QStringLiteral("radio not reachable: a reason of many words that the radio's library "
                       "gave; next try at 12:03:20 UTC; radio at 145.950037 MHz"));
    window.View()->BeaconPanel()->EndReception();
    session.State(RXS_SEARCHING_FOR_SYNC);
    // A changed text posts a layout request. It has to be handled before the size hint is read, or
    // the hint could still be the old one.
    QTest::qWait(20);
    QVERIFY2(
        pFrame->minimumSizeHint().width() <= nWidth,
        qPrintable(QStringLiteral("%1 > %2").arg(pFrame->minimumSizeHint().width()).arg(nWidth)));
}

void CWindowScaleTest::ToolbarIconsShowOnADarkPalette()
{
    // Turned dark from the View menu, after the window is up: the icons follow.
    CFakeSessionWindow window;
    QVERIFY(window.Open());
    // trigger() toggles, so the switch has to be off when the window opens; the palette check that
    // follows confirms the result.
    window.Control<QAction>("darkPalette")->trigger();
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             DarkPalette().color(QPalette::Window));
    QToolBar* pToolBar = window.Frame()->ToolBar();
    const QImage shot = pToolBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A pixel just inside the corner stands for the toolbar's background, and every icon is
    // compared with it.
    const QColor background = shot.pixelColor(1, 1);
    QVERIFY2(qGray(background.rgb()) < 100, qPrintable(background.name()));
    int nIcons = 0;
    for (QAction* pAction : pToolBar->actions())
    {
        auto* pButton = qobject_cast<QToolButton*>(pToolBar->widgetForAction(pAction));
        // Separators have no tool button, and a button without an icon has nothing to measure.
        if (!pButton || pAction->icon().isNull())
            continue;
        ++nIcons;
        // The icon as the button draws it, against the toolbar behind it.
        const qreal dScale = shot.devicePixelRatio();
        // Scales logical positions to the image's pixels. At ratio 2, a button at x = 10 with a 16
        // pixel icon gives a strip from x = 24, 40 pixels wide and as high as the button.
        const QRect icon(QPoint(pButton->x() + 2, pButton->y()) * dScale,
                         QSize(pButton->iconSize().width() + 4, pButton->height()) * dScale);
        int nStandingOut = 0;
        for (int y = icon.top(); y <= icon.bottom() && y < shot.height(); ++y)
            for (int x = icon.left(); x <= icon.right() && x < shot.width(); ++x)
                nStandingOut += std::abs(qGray(shot.pixel(x, y)) - qGray(background.rgb())) > 100;
        QVERIFY2(nStandingOut > 20, qPrintable(pAction->text() + QStringLiteral(": ") +
                                               QString::number(nStandingOut)));
    }
    // Keeps the test from passing when the loop skipped the buttons and compared nothing.
    QVERIFY(nIcons >= 6);
}

// Stands in place of QTEST_MAIN because Qt reads the platform and the scale factor while
// QApplication is constructed, so both must be set before that. The temporary directory is
// declared first and is therefore removed only after the application has gone.
int main(int argc, char** argv)
{
    // A 1600 x 1000 screen, at scale factor 2.
    QTemporaryDir config;
    QFile screens(config.filePath(QStringLiteral("screens.json")));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1600,"height":1000,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0)
        return 1;
    // Closing flushes the buffered text, so the platform plugin finds the whole file when it reads
    // it.
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    // The file gives the screen a ratio of 1; this factor doubles it to the 2.0 that initTestCase
    // expects.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    CWindowScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowScaleTest.moc"
