// The receiver view in its main frame, on the offscreen platform, with the engine
// capturing through real ALSA from a FIFO that nobody feeds (so it posts nothing of its
// own) or playing a generated recording. Engine messages are posted to the view's window
// exactly as the engine posts them.
#include "TelvaneView.h"
#include "AlsaFifoDevice.h"
#include "BeaconSignal.h"
#include "DayLogCheck.h"
#include "EngineSession.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "PrivateUserDirs.h"
#include "SignalPlot.h"
#include "SilenceFeeder.h"
#include "SoundFileFixture.h"
#include "TelvaneDoc.h"
#include "TextPanel.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <vector>

class CTelvaneViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void TabsCreateKeepAndDestroyThePanel();
    void PlotFreezesAtStopAndRunsOnUnderTextTabs();
    void CheckBoxChangesOnlyItsOwnSwitch_data();
    void CheckBoxChangesOnlyItsOwnSwitch();
    void StatusTexts_data();
    void StatusTexts();
    void ClickOutsideThePlotDoesNotRetune();
    void PointerFrequencyMatchesTheAxis_data();
    void PointerFrequencyMatchesTheAxis();
    void WaterfallKeepsItsHistoryAcrossTabsAndResizes();
    void StoppedEngineLeavesNoSpectrumLineAndABlackWaterfall();
    void SpectrumBeforeTheFirstShowDrawsNothing();
    void PlayRecordingIsOnTheFileMenuAtCtrlP();
    void StartDuringARecordingGoesBackToTheSoundCard();
    void RecordingInAnotherFormatIsPlayedFromAnEightKilohertzCopy();
    void RecordingThatCannotBeReadIsRefusedInWords();
    void LogThatCannotBeWrittenTurnsLoggingOffAndSaysSo();
    void LogThatCannotBeWrittenIsRefusedWhenTicked();
    void StateAndMessagesFollowStopStartAndTheEndOfARecording();
    void BadBlockWithUseCrcOffIsMarkedInTheRawDataTab();
    void ClearDataEmptiesTheShownPanel();
    void PlayedRecordingIsDecodedAfterTheBeaconMovesWhileATextTabIsShown();
    void CancelledConversionLeavesTheReceiverAsItWasAndNoCopy();
    void DecodedRecordingFillsTheTabsAndTheLogToItsEnd();
    void CancelStopsADecoding();
    void DecodedRecordingCutShortIsSaidToBe();
    void EventLoopAndEngineMessagesGoOnWhileAStopWaits();
    void ClosingWhileAStopRunsEndsCleanly();
    void cleanupTestCase();

private:
    // Posts as the engine does and lets the event loop deliver it.
    void Deliver(unsigned int nMessage, WPARAM wParam = 0);
    // Stop, and wait until the engine has stopped: its own reports stay out of the way.
    void StopAndWait();
    // Plays a recording and waits for the answer.
    bool Play(const QString& path);
    std::string WriteIdleRecording(const char* pszName);
    bool ButtonsEnabled() const
    {
        return Control<QPushButton>("start")->isEnabled() &&
               Control<QPushButton>("stop")->isEnabled();
    }
    QString PanelText() const { return View()->TextPanel()->toPlainText(); }
    CTelvaneView* View() const { return m_pFrame->View(); }
    // The window's session is the engine's here.
    CEngineSession& Engine() const { return dynamic_cast<CEngineSession&>(View()->Session()); }
    template <typename T> T* Control(const char* pszName) const
    {
        return View()->findChild<T*>(QString::fromLatin1(pszName));
    }
    QPoint InWindow(int x, int y) const { return View()->mapTo(m_pFrame.get(), QPoint(x, y)); }

    std::unique_ptr<CAlsaFifoDevice> m_pCapture;
    std::unique_ptr<CSilenceFeeder> m_pSilence;
    QTemporaryDir m_Scratch; // the engine and the document write here
    std::unique_ptr<CTelvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void CTelvaneViewTest::initTestCase()
{
    m_pCapture = std::make_unique<CAlsaFifoDevice>();
    QVERIFY(m_pCapture->IsReady());
    m_pSilence = std::make_unique<CSilenceFeeder>(m_pCapture->FifoPath());
    QVERIFY(m_pSilence->IsOpen());
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
}

void CTelvaneViewTest::init()
{
    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    m_pFrame->FitToView();
    const int nStart = View()->OnInitialUpdate();
    QVERIFY2(!CTelvaneView::StartFailed(nStart), qPrintable(QString::number(nStart)));
    m_pFrame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
}

void CTelvaneViewTest::cleanup()
{
    m_pFrame.reset();
    m_pDoc.reset();
    fnSetPlaybackPace(1.0); // recordings play at the audio's pace unless a test says not
}

void CTelvaneViewTest::cleanupTestCase()
{
    m_pSilence.reset();
    m_pCapture.reset();
}

void CTelvaneViewTest::Deliver(unsigned int nMessage, WPARAM wParam)
{
    QVERIFY(PostMessageA(Engine().Handle(), nMessage, wParam, 0));
    QCoreApplication::processEvents();
}

void CTelvaneViewTest::StopAndWait()
{
    View()->OnStop();
    QTRY_VERIFY_WITH_TIMEOUT(!View()->Session().IsBusy(), 10000);
}

bool CTelvaneViewTest::Play(const QString& path)
{
    QSignalSpy started(View(), &CTelvaneView::RecordingStarted);
    View()->PlayRecording(path);
    if (started.isEmpty() && !started.wait(30000))
        return false;
    return started.count() == 1 && started.at(0).at(0).toBool();
}

// 20 s of the beacon's idle pattern: the receiver finds the signal and searches for sync.
std::string CTelvaneViewTest::WriteIdleRecording(const char* pszName)
{
    SBeaconOptions options;
    options.nIdleBefore = 1000;
    const std::string path = QDir::current().filePath(QString::fromLatin1(pszName)).toStdString();
    std::string error;
    if (!WriteWavFile(path, SynthesizeBeacon({}, options), 8000, &error))
        qWarning("%s", error.c_str());
    return path;
}

void CTelvaneViewTest::TabsCreateKeepAndDestroyThePanel()
{
    QTabBar* pTabs = View()->Tabs();
    QCOMPARE(pTabs->count(), 9);
    QCOMPARE(pTabs->tabText(6), QStringLiteral("Raw Data"));
    // Coded frames come just before the signal.
    QCOMPARE(pTabs->tabText(CTelvaneDoc::kTabCoded), QStringLiteral("Coded"));
    QCOMPARE(pTabs->tabText(CTelvaneDoc::kTabSignal), QStringLiteral("Signal"));
    QCOMPARE(pTabs->currentIndex(), static_cast<int>(CTelvaneDoc::kTabSignal));
    QVERIFY(View()->TextPanel() == nullptr);

    // 8-bit text: Latin-1, and nothing after the first zero byte.
    m_pDoc->m_RawText = std::string("dump \xE9\n\0hidden", 13);
    m_pDoc->m_PowerText = "power";
    pTabs->setCurrentIndex(6);
    CTextPanel* pPanel = View()->TextPanel();
    QVERIFY(pPanel != nullptr);
    QVERIFY(!View()->IsPlotFrozen()); // its waterfall runs on underneath
    QCOMPARE(m_pDoc->m_nCurrentTab, 6);
    QCOMPARE(PanelText(), QString::fromUtf8("dump \xC3\xA9\n"));
    // In the plot's place, the plot hidden under it.
    QCOMPARE(pPanel->geometry(), View()->Plot()->geometry());
    QVERIFY(pPanel->isVisible());
    QVERIFY(!View()->Plot()->isVisible());

    // Another text tab keeps the panel and replaces its text.
    pTabs->setCurrentIndex(3);
    QCOMPARE(View()->TextPanel(), pPanel);
    QCOMPARE(PanelText(), QStringLiteral("power"));

    pTabs->setCurrentIndex(CTelvaneDoc::kTabSignal);
    QVERIFY(View()->TextPanel() == nullptr);
    QVERIFY(!View()->IsPlotFrozen());
    QVERIFY(View()->Plot()->isVisible());
    QCOMPARE(m_pDoc->m_nCurrentTab, static_cast<int>(CTelvaneDoc::kTabSignal));
}

void CTelvaneViewTest::PlotFreezesAtStopAndRunsOnUnderTextTabs()
{
    const CSignalPlot* pPlot = View()->Plot();
    QVERIFY(pPlot->IsLaidOut());
    // The engine's own updates arrive as well: an unfrozen plot draws at least ours.
    int nPictures = pPlot->ComposedPictures();
    Deliver(WM_RX_UPDATE);
    QVERIFY(pPlot->ComposedPictures() > nPictures);

    View()->OnStop();
    QVERIFY(View()->IsPlotFrozen());
    QTRY_VERIFY_WITH_TIMEOUT(!View()->Session().IsBusy(), 10000);
    nPictures = pPlot->ComposedPictures();
    Deliver(WM_RX_UPDATE);
    QCOMPARE(pPlot->ComposedPictures(), nPictures);

    // Selecting Signal from a text tab unfreezes it.
    View()->Tabs()->setCurrentIndex(2);
    Deliver(WM_RX_UPDATE);
    QCOMPARE(pPlot->ComposedPictures(), nPictures);
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabSignal);
    Deliver(WM_RX_UPDATE);
    QCOMPARE(pPlot->ComposedPictures(), nPictures + 1);

    // Stop freezes on any tab; Start unfreezes on any tab.
    View()->Tabs()->setCurrentIndex(4);
    View()->OnStop();
    QVERIFY(View()->IsPlotFrozen());
    View()->OnStart();
    QVERIFY(!View()->IsPlotFrozen());
    QVERIFY(View()->TextPanel() != nullptr);

    // Under a text tab the plot takes every spectrum into its waterfall, and composes no
    // picture until it shows again.
    nPictures = pPlot->ComposedPictures();
    const int nRows = pPlot->WaterfallRows();
    Deliver(WM_RX_UPDATE);
    QVERIFY(pPlot->WaterfallRows() > nRows);
    QCOMPARE(pPlot->ComposedPictures(), nPictures);
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabSignal);
    Deliver(WM_RX_UPDATE);
    QVERIFY(pPlot->ComposedPictures() > nPictures);
}

void CTelvaneViewTest::CheckBoxChangesOnlyItsOwnSwitch_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("switchIndex"); // 0 CRC, 1 A-blocks, 2 E-blocks, 3 log
    QTest::newRow("Use CRC") << "useCrc" << 0;
    QTest::newRow("Use A-Blocks") << "useABlocks" << 1;
    QTest::newRow("Use E-Blocks") << "useEBlocks" << 2;
    QTest::newRow("Log to File") << "logToFile" << 3;
}

void CTelvaneViewTest::CheckBoxChangesOnlyItsOwnSwitch()
{
    QFETCH(QString, box);
    QFETCH(int, switchIndex);
    int* switches[] = {&m_pDoc->m_bUseCrc, &m_pDoc->m_bUseABlocks, &m_pDoc->m_bUseEBlocks,
                       &m_pDoc->m_bLogToFile};
    QCheckBox* pBox = View()->findChild<QCheckBox*>(box);
    QVERIFY(pBox != nullptr);
    int before[4];
    for (int n = 0; n < 4; ++n)
        before[n] = *switches[n];
    QCOMPARE(pBox->isChecked(), before[switchIndex] != 0);

    pBox->click();
    for (int n = 0; n < 4; ++n)
        QCOMPARE(*switches[n], n == switchIndex ? 1 - before[n] : before[n]);
    pBox->click();
    QCOMPARE(*switches[switchIndex], before[switchIndex]);
}

void CTelvaneViewTest::StatusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("looking") << 0 << " Looking for Signal ";
    QTest::newRow("searching") << 1 << " Searching for Sync ";
    QTest::newRow("reading") << 2 << "    Reading Block   ";
    QTest::newRow("cpu") << 3 << " CPU too slow ";
    QTest::newRow("end of recording") << 4 << " End of Recording ";
    QTest::newRow("unknown 5") << 5 << " Error ";
    QTest::newRow("negative") << -1 << " Error ";
    QTest::newRow("error status") << 10 << " Error ";
    QTest::newRow("last error status") << 33 << " Error ";
}

void CTelvaneViewTest::StatusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    StopAndWait();
    Deliver(WM_RX_STATUS, static_cast<WPARAM>(static_cast<LPARAM>(status)));
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText), text);
    QCOMPARE(m_pFrame->StatePane()->text(), text);
    if (status == RXS_READING_BLOCK)
        QCOMPARE(Control<QLabel>("verdict")->text(), QStringLiteral("Reading Block"));
}

void CTelvaneViewTest::ClickOutsideThePlotDoesNotRetune()
{
    // Clicks go through the window, so that what lies over the plot takes part.
    QWindow* pWindow = m_pFrame->windowHandle();
    const CSignalPlot* pPlot = View()->Plot();
    const QRect area = pPlot->PlotArea().translated(pPlot->mapTo(View(), QPoint(0, 0)));
    QLabel* pPointer = View()->PointerReadout();
    StopAndWait(); // a running carrier search would retune on its own

    // The middle of the plot is half the right edge's 3796.875 Hz, within a column's width.
    const int nColumnHz = static_cast<int>(3796.875 / area.width()) + 1;
    QTest::mouseClick(pWindow, Qt::LeftButton, {},
                      InWindow(area.left() + area.width() / 2, area.top() + 100));
    const int nMiddle = fnGetRXFrequency();
    QVERIFY2(std::abs(nMiddle - 1898) <= nColumnHz, qPrintable(QString::number(nMiddle)));
    QTest::mouseMove(pWindow, InWindow(area.left() + area.width() / 2, area.top() + 10));
    QTRY_COMPARE(pPointer->text(), QStringLiteral("%1 Hz").arg(nMiddle));

    const QPoint outside[] = {
        QPoint(area.right() + 1, area.top() + 100), QPoint(area.left() - 1, area.top()),
        QPoint(area.left() + 100, area.bottom() + 1), QPoint(area.left() + 100, area.top() - 1)};
    for (const QPoint& point : outside)
    {
        QTest::mouseClick(pWindow, Qt::LeftButton, {}, InWindow(point.x(), point.y()));
        QCOMPARE(fnGetRXFrequency(), nMiddle);
        QTest::mouseMove(pWindow, InWindow(point.x(), point.y()));
        QCOMPARE(pPointer->text(), QStringLiteral("%1 Hz").arg(nMiddle));
    }

    // The plot's left edge is 0 Hz, which the engine raises to its lowest frequency.
    QTest::mouseClick(pWindow, Qt::LeftButton, {}, InWindow(area.left(), area.bottom()));
    QCOMPARE(fnGetRXFrequency(), 200);
}

void CTelvaneViewTest::PointerFrequencyMatchesTheAxis_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("small") << QSize(800, 600);
    QTest::newRow("medium") << QSize(1024, 700);
    QTest::newRow("large") << QSize(1600, 1000);
}

void CTelvaneViewTest::PointerFrequencyMatchesTheAxis()
{
    QFETCH(QSize, windowSize);
    StopAndWait();
    m_pFrame->resize(windowSize);
    QTRY_COMPARE(m_pFrame->size(), windowSize);
    const CSignalPlot* pPlot = View()->Plot();
    QTRY_COMPARE(pPlot->Overlay().size(), pPlot->size());
    // The plot takes the room: most of the window's width.
    QVERIFY2(pPlot->PlotArea().width() > windowSize.width() * 8 / 10,
             qPrintable(QString::number(pPlot->PlotArea().width())));

    QWindow* pWindow = m_pFrame->windowHandle();
    QLabel* pPointer = View()->PointerReadout();
    const QRect& area = pPlot->PlotArea();
    const double dColumnHz = 3796.875 / area.width();
    QVERIFY(pPlot->FrequencyTicks().size() >= 4);
    for (const double dHz : pPlot->FrequencyTicks())
    {
        const int x = pPlot->FrequencyToX(static_cast<int>(dHz));
        // The tick mark is drawn at that column, under the plot area.
        QCOMPARE(QColor(pPlot->Overlay().pixel(x, area.bottom() + 2)), CSignalPlot::TickColour());
        const QPoint point =
            pPlot->mapTo(m_pFrame.get(), QPoint(x, area.top() + area.height() / 3));
        QTest::mouseMove(pWindow, point);
        QTRY_VERIFY(!pPointer->text().isEmpty());
        const int nShown = pPointer->text().section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(nShown <= dHz && nShown >= dHz - dColumnHz - 1,
                 qPrintable(QStringLiteral("%1 Hz tick shows %2").arg(dHz).arg(nShown)));
        QTest::mouseMove(pWindow, point + QPoint(1, 0));
        QTRY_VERIFY(pPointer->text().section(QLatin1Char(' '), 0, 0).toInt() > nShown);
    }
}

void CTelvaneViewTest::WaterfallKeepsItsHistoryAcrossTabsAndResizes()
{
    QVERIFY(Play(QString::fromStdString(WriteIdleRecording("idle.wav"))));
    const CSignalPlot* pPlot = View()->Plot();
    const int nOverlays = pPlot->OverlayBuilds();
    QTRY_VERIFY_WITH_TIMEOUT(pPlot->WaterfallRows() >= 3, 10000);

    View()->Tabs()->setCurrentIndex(5);
    QTest::qWait(300);
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabSignal);
    const int nRows = pPlot->WaterfallRows();
    QVERIFY(nRows >= 3);
    QTRY_VERIFY_WITH_TIMEOUT(pPlot->WaterfallRows() > nRows, 10000);
    // The grid and axes were not drawn again for any of these pictures.
    QCOMPARE(pPlot->OverlayBuilds(), nOverlays);

    // A resize draws the grid again and keeps the waterfall: every row that showed the
    // signal before shows it after.
    StopAndWait();
    const auto litRows = [pPlot]
    {
        const QRect& area = pPlot->PlotArea();
        int nLit = 0;
        for (int y = area.top() + pPlot->SpectrumRows(); y <= area.bottom(); ++y)
        {
            bool bLit = false;
            for (int x = area.left(); x <= area.right() && !bLit; ++x)
                bLit = pPlot->Picture().pixel(x, y) != qRgb(0, 0, 0);
            nLit += bLit;
        }
        return nLit;
    };
    const int nKept = pPlot->WaterfallRows();
    const int nLitBefore = litRows();
    QVERIFY(nLitBefore >= 1);
    m_pFrame->resize(m_pFrame->size() + QSize(40, 30));
    QTRY_COMPARE(pPlot->OverlayBuilds(), nOverlays + 1);
    QCOMPARE(pPlot->WaterfallRows(), nKept);
    QCOMPARE(litRows(), nLitBefore);
}

void CTelvaneViewTest::StoppedEngineLeavesNoSpectrumLineAndABlackWaterfall()
{
    StopAndWait();
    CSignalPlot* pPlot = View()->Plot();
    pPlot->SetCursorFrequency(1600);
    const QRect& area = pPlot->PlotArea();
    QCOMPARE(pPlot->CursorX(), pPlot->FrequencyToX(1600) - area.left());
    // What the view hands the plot from a stopped engine.
    int values[CSignalPlot::kValueCount] = {};
    int vectors[CSignalPlot::kVectorInts] = {};
    for (int n = 0; n < 3; ++n)
    {
        std::memset(values, 0x55, sizeof values);
        const int nOverload = fnGetFFTData(values, 0, CSignalPlot::kLastBin);
        fnGetVectorData(vectors);
        pPlot->ShowSpectrum(values, nOverload, vectors);
    }
    const QImage picture = pPlot->Picture();
    QCOMPARE(picture.size(), pPlot->size());
    const int cy = pPlot->SpectrumRows();

    int nGreen = 0;
    int nYellowCursor = 0;
    const int nCursorColumn = area.left() + pPlot->CursorX();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            nGreen += pixel == qRgb(0, 255, 0);
            if (y >= area.top() + cy)
                QVERIFY2(pixel == qRgb(0, 0, 0),
                         qPrintable(QStringLiteral("%1,%2: %3 in %4,%5 %6x%7")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel, 0, 16)
                                        .arg(area.left())
                                        .arg(area.top())
                                        .arg(area.width())
                                        .arg(area.height())));
            if (x == nCursorColumn && pixel == qRgb(255, 255, 0))
                ++nYellowCursor;
        }
    QCOMPARE(nGreen, 0); // every value 0 lies on row cy, under the waterfall
    // The dotted cursor above the waterfall, under the grid lines.
    QVERIFY(nYellowCursor > cy / 3 && nYellowCursor < cy);
    // The level grid over the spectrum area, one line per labelled level.
    const int nGridX = area.left() + area.width() * 3 / 4 + 2;
    for (const double dDb : pPlot->LevelTicks())
        if (pPlot->LevelToY(dDb) < area.top() + cy)
            QCOMPARE(QColor(picture.pixel(nGridX, pPlot->LevelToY(dDb))),
                     CSignalPlot::GridColour());
    QVERIFY(!pPlot->IsWarningShown());
}

void CTelvaneViewTest::SpectrumBeforeTheFirstShowDrawsNothing()
{
    CSignalPlot plot;
    plot.resize(468, 312);
    plot.SetCursorFrequency(1600);
    const int values[CSignalPlot::kValueCount] = {};
    const int vectors[CSignalPlot::kVectorInts] = {};
    plot.ShowSpectrum(values, 0, vectors);
    QCOMPARE(plot.ComposedPictures(), 0);
    QVERIFY(plot.Picture().isNull());
    QCOMPARE(plot.XToFrequency(100), 0);
}

void CTelvaneViewTest::PlayRecordingIsOnTheFileMenuAtCtrlP()
{
    QAction* pPlay = nullptr;
    for (QAction* pAction : m_pFrame->findChildren<QAction*>())
        if (pAction->text() == QStringLiteral("&Play Recording..."))
            pPlay = pAction;
    QVERIFY(pPlay != nullptr);
    QCOMPARE(pPlay->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

void CTelvaneViewTest::StartDuringARecordingGoesBackToTheSoundCard()
{
    // The recording finds the signal, the silent sound card does not.
    QVERIFY(Play(QString::fromStdString(WriteIdleRecording("idle.wav"))));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" Searching for Sync "), 5000);
    View()->OnStart();
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" Looking for Signal "), 5000);
    QTest::qWait(1000);
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText), QStringLiteral(" Looking for Signal "));
}

void CTelvaneViewTest::RecordingInAnotherFormatIsPlayedFromAnEightKilohertzCopy()
{
    // The beacon's idle pattern as a 48 kHz stereo FLAC (each sample held for six), which
    // the engine's own WAV source refuses: played, it finds the signal.
    SBeaconOptions options;
    options.nIdleBefore = 1000;
    const std::vector<int16_t> samples = SynthesizeBeacon({}, options);
    std::vector<double> frames;
    frames.reserve(samples.size() * 12);
    for (int16_t nSample : samples)
        for (int n = 0; n < 12; ++n)
            frames.push_back(nSample);
    const std::string path = QDir::current().filePath(QStringLiteral("idle.flac")).toStdString();
    const std::string error =
        WriteSoundFile(path, frames, 48000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    QVERIFY2(error.empty(), error.c_str());

    QVERIFY(Play(QString::fromStdString(path)));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" Searching for Sync "), 5000);
    QVERIFY2(m_pFrame->statusBar()->currentMessage().startsWith(QStringLiteral("Playing")),
             qPrintable(m_pFrame->statusBar()->currentMessage()));
}

void CTelvaneViewTest::RecordingThatCannotBeReadIsRefusedInWords()
{
    const QString path = QDir::current().filePath(QStringLiteral("notes.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("these are notes, not a recording\n");
    file.close();

    QVERIFY(!Play(path));
    const QString message = m_pFrame->statusBar()->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Cannot play ")) && message.contains(path),
             qPrintable(message));
    // The converter's reason follows the file's name, not the engine's bare code.
    QVERIFY2(!message.endsWith(QStringLiteral("not a RIFF WAVE file")), qPrintable(message));
}

void CTelvaneViewTest::LogThatCannotBeWrittenTurnsLoggingOffAndSaysSo()
{
    // A directory in the way of today's bad-block log: the file can be neither opened
    // nor created.
    char szName[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(szName, sizeof szName, "BadCRC%y%m%d.raw", &utc);
    QVERIFY(QDir().mkpath(QString::fromLatin1(szName)));

    StopAndWait();
    Control<QCheckBox>("useCrc")->click();
    Control<QCheckBox>("logToFile")->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 1);

    // The engine has decoded nothing: its block has a bad CRC, which "Use CRC" off lets
    // through to the document and its log.
    Deliver(WM_RX_BLOCK);
    QCOMPARE(Control<QLabel>("verdict")->text(), QStringLiteral("Last CRC Bad"));
    QCOMPARE(m_pDoc->m_bLogToFile, 0);
    QVERIFY(!Control<QCheckBox>("logToFile")->isChecked());
    QVERIFY(Control<QCheckBox>("useCrc")->isChecked() == false);
    QVERIFY2(m_pFrame->statusBar()->currentMessage().contains(QStringLiteral("Logging turned off")),
             qPrintable(m_pFrame->statusBar()->currentMessage()));
    // The message area keeps it in full: the file and the reason.
    const QString logged = m_pFrame->MessageLog()->Texts().join(QLatin1Char('|'));
    QVERIFY2(logged.contains(QDir::current().absoluteFilePath(QString::fromLatin1(szName)) +
                             QStringLiteral(": Is a directory")),
             qPrintable(logged));
    QVERIFY(QDir().rmdir(QString::fromLatin1(szName)));
}

void CTelvaneViewTest::LogThatCannotBeWrittenIsRefusedWhenTicked()
{
    char szName[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(szName, sizeof szName, "T%y%m%d.raw", &utc);
    const QString name = QString::fromLatin1(szName);
    QCheckBox* pBox = Control<QCheckBox>("logToFile");
    QVERIFY(!pBox->isChecked());

    // Writable: taken, and nothing is created before a block comes.
    pBox->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 1);
    QVERIFY(pBox->isChecked());
    QVERIFY(!QFileInfo::exists(name));
    pBox->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 0);

    // A directory in the way of today's log: refused at once, with the file and the reason.
    QVERIFY(QDir().mkpath(name));
    pBox->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 0);
    QVERIFY(!pBox->isChecked());
    const QString logged = m_pFrame->MessageLog()->Texts().join(QLatin1Char('|'));
    QVERIFY2(logged.contains(QStringLiteral("Logging refused: cannot write ") +
                             QDir::current().absoluteFilePath(name) +
                             QStringLiteral(": Is a directory")),
             qPrintable(logged));
    QVERIFY(QDir().rmdir(name));

    // A log folder that has gone: the reason names the file that cannot be made.
    const QString gone = QDir::current().filePath(QStringLiteral("gone"));
    QCOMPARE(DayLogCheck::Problem(gone, now),
             QDir(gone).absoluteFilePath(name) + QStringLiteral(": No such file or directory"));
    QVERIFY(DayLogCheck::Problem(QDir::currentPath(), now).isEmpty());
    // And the view does not take it as its log folder.
    QVERIFY(!View()->SetLogFolder(gone));
    QCOMPARE(CTelvaneView::LogFolder(), QDir::currentPath());
}

void CTelvaneViewTest::StateAndMessagesFollowStopStartAndTheEndOfARecording()
{
    QStatusBar* pBar = m_pFrame->statusBar();
    // A block was being read when Stop came: the verdict must not go on saying so.
    Deliver(WM_RX_STATUS, RXS_READING_BLOCK);
    QCOMPARE(Control<QLabel>("verdict")->text(), QStringLiteral("Reading Block"));
    StopAndWait();
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText),
             QString::fromLatin1(CTelvaneView::kStoppedState));
    QCOMPARE(Control<QLabel>("verdict")->text(), QString());

    // Two seconds of the idle pattern: it plays, then ends by itself.
    SBeaconOptions options;
    options.nIdleBefore = 100;
    const QString path = QDir::current().filePath(QStringLiteral("short.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), SynthesizeBeacon({}, options), 8000, &error),
             error.c_str());
    QVERIFY(Play(path));
    // The name, then the position of the two-second recording.
    QVERIFY2(pBar->currentMessage().startsWith(QStringLiteral("Playing short.wav  0:0")) &&
                 pBar->currentMessage().endsWith(QStringLiteral(" / 0:02")),
             qPrintable(pBar->currentMessage()));
    // Not drawn over the idle text.
    QVERIFY(!m_pFrame->findChild<QLabel*>(QStringLiteral("idleMessage"))->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QString::fromLatin1(CTelvaneView::StateTextOf(RXS_END_OF_DATA)),
                              10000);
    QCOMPARE(pBar->currentMessage(), QStringLiteral("End of recording ") + path);
    QVERIFY(m_pFrame->MessageLog()->Texts().contains(QStringLiteral("End of recording ") + path));

    // Played again and Start pressed: the recording's name goes, the sound card's state comes.
    QVERIFY(Play(path));
    View()->OnStart();
    QCOMPARE(pBar->currentMessage(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" Looking for Signal "), 5000);
    StopAndWait();
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText),
             QString::fromLatin1(CTelvaneView::kStoppedState));
}

void CTelvaneViewTest::BadBlockWithUseCrcOffIsMarkedInTheRawDataTab()
{
    StopAndWait();
    Control<QCheckBox>("useCrc")->click();
    View()->Tabs()->setCurrentIndex(6);
    // The engine has decoded nothing: its block has a bad CRC.
    Deliver(WM_RX_BLOCK);
    QVERIFY2(PanelText().startsWith(QString::fromLatin1(CTelvaneDoc::kBadBlockMark).trimmed()),
             qPrintable(PanelText().left(100)));
}

void CTelvaneViewTest::ClearDataEmptiesTheShownPanel()
{
    m_pDoc->m_RawText = "dump";
    View()->Tabs()->setCurrentIndex(6);
    QCOMPARE(PanelText(), QStringLiteral("dump"));
    View()->OnClearData();
    QCOMPARE(PanelText(), QString());
    QVERIFY(m_pDoc->m_RawText.empty());
}

namespace
{

BlockData MakeBlock(unsigned char type, int nSeed)
{
    BlockData data{};
    data[0] = type;
    for (size_t n = 1; n < data.size(); ++n)
        data[n] = static_cast<unsigned char>((n * 37 + static_cast<size_t>(nSeed) * 101) & 0xFF);
    return data;
}

} // namespace

void CTelvaneViewTest::PlayedRecordingIsDecodedAfterTheBeaconMovesWhileATextTabIsShown()
{
    // Silence, then the beacon 150 Hz above the receiver's resting frequency: only a
    // carrier search on fresh spectra finds it.
    const BlockData block = MakeBlock('X', 1);
    SBeaconOptions options;
    options.dCarrierHz = 1750.0;
    options.nTimingOffset = 16000; // 2 s
    options.nIdleBefore = 40;
    options.nIdleBetween = 8;
    const std::vector<int16_t> samples = SynthesizeBeacon({block}, options);
    const std::string path = QDir::current().filePath(QStringLiteral("moved.wav")).toStdString();
    std::string error;
    QVERIFY2(WriteWavFile(path, samples, 8000, &error), error.c_str());

    QVERIFY(Play(QString::fromStdString(path)));
    // The Raw Data tab hides the plot while the recording is still silent.
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);
    QVERIFY(!View()->Plot()->isVisible());
    // The rest as fast as the view reads the spectra: the carrier search still gets every
    // one, and only if the view reads them while the plot is hidden.
    QCOMPARE(fnSetPlaybackPace(0.0), 0.0);

    QLabel* pVerdict = Control<QLabel>("verdict");
    QTRY_COMPARE_WITH_TIMEOUT(pVerdict->text(), QStringLiteral("Last CRC OK"), 25000);
    QVERIFY(std::memcmp(m_pDoc->m_LastBlock, block.data(), block.size()) == 0);
    char szLine[80];
    std::snprintf(szLine, sizeof szLine,
                  "\n000-[%02X][%02X][%02X][%02X][%02X][%02X][%02X][%02X]  [%02X]", block[0],
                  block[1], block[2], block[3], block[4], block[5], block[6], block[7], block[8]);
    QVERIFY2(PanelText().contains(QString::fromLatin1(szLine)), szLine);
    QCOMPARE(PanelText(), QString::fromLatin1(m_pDoc->m_RawText.c_str()));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" End of Recording "), 10000);
}

void CTelvaneViewTest::DecodedRecordingFillsTheTabsAndTheLogToItsEnd()
{
    const BlockData blocks[] = {MakeBlock('X', 2), MakeBlock('Y', 3), MakeBlock('X', 4)};
    SBeaconOptions options;
    options.dCarrierHz = 1700.0;
    options.nTimingOffset = 8000;
    options.nIdleBefore = 40;
    options.nIdleBetween = 8;
    const std::vector<int16_t> samples =
        SynthesizeBeacon(std::vector<BlockData>(std::begin(blocks), std::end(blocks)), options);
    const QString path = QDir::current().filePath(QStringLiteral("three.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), samples, 8000, &error), error.c_str());

    char szName[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(szName, sizeof szName, "T%y%m%d.raw", &utc);
    const qint64 nLogBefore = QFileInfo(QString::fromLatin1(szName)).size();
    Control<QCheckBox>("logToFile")->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 1);
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);

    QSignalSpy progress(&View()->Session(), &CReceiverSession::DecodeProgress);
    QSignalSpy finished(&View()->Session(), &CReceiverSession::DecodeFinished);
    View()->DecodeRecording(path);
    QVERIFY(View()->DecodeProgress() != nullptr);
    QVERIFY(!ButtonsEnabled());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(finished.at(0).at(1).toString(), QString());

    // Progress went up to the recording's end.
    const double dLength = static_cast<double>(samples.size()) / 8000.0;
    QVERIFY(progress.count() >= 2);
    double dLast = -1.0;
    for (const QList<QVariant>& report : progress)
    {
        QVERIFY(report.at(0).toDouble() >= dLast);
        dLast = report.at(0).toDouble();
        QCOMPARE(report.at(1).toDouble(), dLength);
    }
    QCOMPARE(dLast, dLength);

    // Every block as a received one: counted, rendered in the open tab, logged.
    QTRY_VERIFY(View()->DecodeProgress() == nullptr);
    QCOMPARE(View()->BlocksReceived(), 3);
    QCOMPARE(View()->BlocksGood(), 3);
    QCOMPARE(Control<QLabel>("verdict")->text(), QStringLiteral("Last CRC OK"));
    QVERIFY(std::memcmp(m_pDoc->m_LastBlock, blocks[2].data(), blocks[2].size()) == 0);
    QCOMPARE(PanelText(), QString::fromLatin1(m_pDoc->m_RawText.c_str()));
    QVERIFY(PanelText().contains(QStringLiteral("[58]"))); // the last block's type letter
    QCOMPARE(QFileInfo(QString::fromLatin1(szName)).size(), nLogBefore + 3 * 512);
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText), QStringLiteral(" End of Recording "));
    // Once the live receiver's stop, asked for at the start, is through as well.
    QTRY_VERIFY_WITH_TIMEOUT(ButtonsEnabled(), 10000);
    QVERIFY2(m_pFrame->MessageLog()->Texts().last().contains(QStringLiteral(": 3 blocks")),
             qPrintable(m_pFrame->MessageLog()->Texts().last()));
    Control<QCheckBox>("logToFile")->click();
}

void CTelvaneViewTest::CancelStopsADecoding()
{
    // Ten minutes of idle pattern: far longer than a cancel takes to arrive.
    SBeaconOptions options;
    options.nIdleBefore = 30000;
    const std::vector<int16_t> samples = SynthesizeBeacon({}, options);
    const QString path = QDir::current().filePath(QStringLiteral("long-idle.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), samples, 8000, &error), error.c_str());
    const double dLength = static_cast<double>(samples.size()) / 8000.0;
    QVERIFY(dLength > 500.0);

    QSignalSpy progress(&View()->Session(), &CReceiverSession::DecodeProgress);
    QSignalSpy finished(&View()->Session(), &CReceiverSession::DecodeFinished);
    View()->DecodeRecording(path);
    QProgressDialog* pDialog = View()->DecodeProgress();
    QVERIFY(pDialog != nullptr);
    QPushButton* pCancel = pDialog->findChild<QPushButton*>();
    QVERIFY(pCancel != nullptr);
    pCancel->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!progress.isEmpty());
    QVERIFY2(progress.last().at(0).toDouble() < dLength / 2,
             qPrintable(QString::number(progress.last().at(0).toDouble())));
    QTRY_VERIFY(View()->DecodeProgress() == nullptr);
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText),
             QString::fromLatin1(CTelvaneView::kStoppedState));
    QTRY_VERIFY(ButtonsEnabled());
    QVERIFY(m_pFrame->MessageLog()->Texts().last().contains(QStringLiteral("cancelled")));
}

void CTelvaneViewTest::DecodedRecordingCutShortIsSaidToBe()
{
    // A recording whose last 3000 samples went missing, its header left as it was.
    const QString path = QDir::current().filePath(QStringLiteral("cut.wav"));
    std::string error;
    QVERIFY2(
        WriteWavFile(path.toStdString(), SynthesizeBeacon({MakeBlock('X', 5)}, {}), 8000, &error),
        error.c_str());
    QFile file(path);
    QVERIFY(file.resize(file.size() - 3000 * 2));

    QSignalSpy finished(&View()->Session(), &CReceiverSession::DecodeFinished);
    View()->DecodeRecording(path);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    const QString said = m_pFrame->MessageLog()->Texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("Decoded %1: ").arg(path)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("ends 3000 samples short of what its data chunk claims")),
             qPrintable(said));
}

void CTelvaneViewTest::CancelledConversionLeavesTheReceiverAsItWasAndNoCopy()
{
    QVERIFY(Play(QString::fromStdString(WriteIdleRecording("idle.wav"))));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" Searching for Sync "), 5000);
    QFile::remove(QStringLiteral("CorData.prn")); // every stop writes it

    // A FLAC recording, which must be converted, cancelled from its progress dialog.
    const std::vector<double> frames(48000 * 60, 0.0);
    const std::string flac = QDir::current().filePath(QStringLiteral("long.flac")).toStdString();
    const std::string error =
        WriteSoundFile(flac, frames, 48000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    QVERIFY2(error.empty(), error.c_str());
    QSignalSpy started(View(), &CTelvaneView::RecordingStarted);
    View()->PlayRecording(QString::fromStdString(flac));
    QVERIFY(View()->Converter().IsConverting());
    QVERIFY(!ButtonsEnabled());
    const QString copy = View()->Converter().PendingCopy();
    QVERIFY(!copy.isEmpty());
    QProgressDialog* pProgress = View()->ConversionProgress();
    QVERIFY(pProgress != nullptr);
    QPushButton* pCancel = pProgress->findChild<QPushButton*>();
    QVERIFY(pCancel != nullptr);
    pCancel->click();

    QVERIFY(started.wait(20000));
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!QDir(QFileInfo(copy).path()).exists());
    QVERIFY(ButtonsEnabled());
    QVERIFY2(m_pFrame->statusBar()->currentMessage().contains(QStringLiteral("cancelled")),
             qPrintable(m_pFrame->statusBar()->currentMessage()));
    // The first recording plays on: nothing was stopped, and it still reports.
    QVERIFY(!QFile::exists(QStringLiteral("CorData.prn")));
    QCOMPARE(QString::fromStdString(m_pDoc->m_StateText), QStringLiteral(" Searching for Sync "));
    const int nPictures = View()->Plot()->ComposedPictures();
    QTRY_VERIFY_WITH_TIMEOUT(View()->Plot()->ComposedPictures() > nPictures + 2, 10000);
}

void CTelvaneViewTest::EventLoopAndEngineMessagesGoOnWhileAStopWaits()
{
    // An engine call that waits until the test lets it go, queued before the stop: the
    // stop waits behind it as a slow stop would.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Engine().Calls().Queue(
        [released]
        {
            released.wait();
            return 0;
        });
    QFile::remove(QStringLiteral("CorData.prn"));
    View()->OnStop();
    QVERIFY(!ButtonsEnabled());

    int nTicks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(nTicks >= 10, 10000);
    // The engine's messages are handled as they come.
    QVERIFY(PostMessageA(Engine().Handle(), WM_RX_STATUS, RXS_CPU_TOO_SLOW, 0));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_pDoc->m_StateText),
                              QStringLiteral(" CPU too slow "), 5000);
    QVERIFY(View()->Session().IsBusy());
    QVERIFY(!QFile::exists(QStringLiteral("CorData.prn")));

    release.set_value();
    QTRY_VERIFY_WITH_TIMEOUT(!View()->Session().IsBusy(), 10000);
    QVERIFY(ButtonsEnabled());
    QVERIFY(QFile::exists(QStringLiteral("CorData.prn"))); // the stop has run
}

void CTelvaneViewTest::ClosingWhileAStopRunsEndsCleanly()
{
    QVERIFY(Play(QString::fromStdString(WriteIdleRecording("idle.wav"))));
    QFile::remove(QStringLiteral("CorData.prn"));
    View()->OnStop();
    QVERIFY(View()->Session().IsBusy());
    // The window goes while the stop is under way: it waits for the stop, then ends.
    m_pFrame->close();
    m_pFrame.reset();
    QVERIFY(QFile::exists(QStringLiteral("CorData.prn")));
    // What the stop reported is not delivered to the view that has gone.
    QTest::qWait(100);
}

int RunTelvaneViewTest(int argc, char** argv)
{
    CTelvaneViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TelvaneViewTest.moc"
