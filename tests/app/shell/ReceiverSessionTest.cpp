// The window and its receiver session: every start, stop, play and switch reaches the
// session, and every report the session makes reaches the widgets, with a fake session
// that plays a ten-minute recording in no time.
#include "BeaconPanel.h"
#include "BeaconSignal.h"
#include "DetectorSwitch.h"
#include "FakeSessionWindow.h"
#include "FrequencyChart.h"
#include "MessageLog.h"
#include "RepairSwitch.h"
#include "SignalPlot.h"
#include "WindowTestScratch.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

class CReceiverSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void StartsStopsPlaysAndSwitchesGoToTheSession();
    void ReportsReachTheWidgets();

private:
    CWindowTestScratch m_Scratch;
};

void CReceiverSessionTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
}

void CReceiverSessionTest::StartsStopsPlaysAndSwitchesGoToTheSession()
{
    CFakeSessionWindow window;
    CFakeReceiverSession& session = window.Session();
    // The switches' saved states reach the receiver as the window is made.
    QCOMPARE(session.m_Calls,
             QStringList({QStringLiteral("repair 0"),
                          QStringLiteral("detector %1").arg(RX_DETECTOR_COHERENT)}));
    QVERIFY(window.Open());
    QCOMPARE(session.m_Calls.last(), QStringLiteral("start"));

    window.Frame()->RepairSwitch()->Action()->trigger();
    QCOMPARE(session.m_Calls.last(), QStringLiteral("repair %1").arg(CRepairSwitch::kRepairLevel));
    window.Frame()->DetectorSwitch()->Action()->trigger();
    QCOMPARE(session.m_Calls.last(), QStringLiteral("detector %1").arg(RX_DETECTOR_DIFFERENTIAL));

    window.View()->OnStop();
    QCOMPARE(session.m_Calls.last(), QStringLiteral("stop"));
    QVERIFY(session.IsBusy());
    QTRY_COMPARE(QString::fromStdString(window.Doc().m_StateText),
                 QString::fromLatin1(CTelvaneView::kStoppedState));

    // Ten minutes of audio, played in the time the test takes to report its passes.
    SBeaconOptions options;
    options.nIdleBefore = 30000;
    const QString path = QDir::current().filePath(QStringLiteral("ten-minutes.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), SynthesizeBeacon({}, options), 8000, &error),
             error.c_str());
    QSignalSpy started(window.View(), &CTelvaneView::RecordingStarted);
    window.View()->PlayRecording(path);
    QCOMPARE(session.m_Calls.last(), QStringLiteral("play ") + path);
    QVERIFY(started.wait(5000));
    QCOMPARE(started.at(0).at(0).toBool(), true);
    for (int n = 0; n < 40; ++n) // 40 passes of 256 ms
        session.Pass();
    const QString position = window.Frame()->statusBar()->currentMessage();
    QVERIFY2(position.startsWith(QStringLiteral("Playing ten-minutes.wav  0:10 / 10:")),
             qPrintable(position));
    session.State(RXS_END_OF_DATA);
    QCOMPARE(window.Frame()->statusBar()->currentMessage(),
             QStringLiteral("End of recording ") + path);

    // Start after a recording: the recording's run ends before the sound card takes over.
    window.View()->PlayRecording(path);
    QTRY_VERIFY(!session.IsBusy());
    window.View()->OnStart();
    QCOMPARE(session.m_Calls.last(), QStringLiteral("stop first; start"));
    QTRY_VERIFY(!session.IsBusy());

    // The window's end stops the receiver.
    QStringList calls;
    session.m_pCallsAtTheEnd = &calls;
    window.Destroy();
    QCOMPARE(calls.last(), QStringLiteral("stop now"));
}

void CReceiverSessionTest::ReportsReachTheWidgets()
{
    CFakeSessionWindow window;
    QVERIFY(window.OpenAndSettle());
    CFakeReceiverSession& session = window.Session();

    session.State(RXS_READING_BLOCK);
    QCOMPARE(window.Control<QLabel>("verdict")->text(), QStringLiteral("Reading Block"));
    QCOMPARE(window.Frame()->StatePane()->text(),
             QString::fromLatin1(CTelvaneView::StateTextOf(RXS_READING_BLOCK)));

    CFakeReceiverSession::Bytes block{};
    block[0] = 'X';
    session.Block(block, true);
    QCOMPARE(window.Control<QLabel>("verdict")->text(), QStringLiteral("Last CRC OK"));
    QCOMPARE(window.View()->BlocksGood(), 1);
    QCOMPARE(window.Doc().m_LastBlock[0], 'X');
    RX_CODED_FRAME frame{};
    frame.bDecoded = 1;
    session.Frame(frame);
    QCOMPARE(window.Doc().m_CodedFrames.Count(), 1);

    // A pass: its spectrum in the plot and the waterfall, its second in the beacon panel.
    const CSignalPlot* pPlot = window.View()->Plot();
    const int nRows = pPlot->WaterfallRows();
    std::fill(session.m_Spectrum.begin(), session.m_Spectrum.end(), 128);
    RX_BEACON_TRACK track{};
    track.dSeconds = 1.0;
    track.bLocked = 1;
    track.dFrequencyHz = 1612.5;
    track.dUncertaintyHz = 0.1;
    track.dCn0DbHz = 40.0;
    track.dEbN0Db = 14.0;
    session.Pass(&track);
    QCOMPARE(pPlot->WaterfallRows(), nRows + 1);
    const QRect& area = pPlot->PlotArea();
    // Display value 128 of 255 is drawn half-way up the spectrum area.
    const int nRow = area.top() + pPlot->SpectrumRows() - 128 * pPlot->SpectrumRows() / 255;
    bool bLine = false;
    for (int y = nRow - 2; y <= nRow + 2; ++y)
        bLine |= pPlot->Picture().pixel(area.center().x(), y) == qRgb(0, 255, 0);
    QVERIFY(bLine);
    QCOMPARE(window.View()->BeaconPanel()->CarrierText(), QStringLiteral("1612.5 \u00b1 0.1 Hz"));
    QCOMPARE(window.View()->BeaconPanel()->Chart()->PointCount(), 1);
}

QTEST_MAIN(CReceiverSessionTest)
#include "ReceiverSessionTest.moc"
