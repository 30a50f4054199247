// A click on the signal picture is the operator saying "the beacon is here": the cursor and
// the Tuning read-out show it at once, running or stopped; the receiver is tuned there at
// once, except while a block is being read, which the click must not cost: then it is tuned
// as soon as the block has ended.
#include "FakeSessionWindow.h"
#include "SignalPlot.h"
#include "WindowTestScratch.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class CClickToTuneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void TuningReadsTheReceiversFrequencyFromTheStart();
    void AClickShowsAtOnceAndTunesTheReceiver_data();
    void AClickShowsAtOnceAndTunesTheReceiver();
    void AClickWhileABlockIsReadTunesWhenTheBlockHasEnded_data();
    void AClickWhileABlockIsReadTunesWhenTheBlockHasEnded();

private:
    // Clicks the plot's column of nHz; the frequency that column stands for.
    int ClickAt(int nHz);
    // Whether the picture's column x, over the spectrum area, holds the yellow cursor.
    bool CursorDrawnAt(int x) const;
    QString TuningText() const { return m_pWindow->View()->TuningText(); }
    QStringList TuneCalls() const
    {
        return m_pWindow->Session().m_Calls.filter(QStringLiteral("tune "));
    }

    CWindowTestScratch m_Scratch;
    std::unique_ptr<CFakeSessionWindow> m_pWindow;
};

void CClickToTuneTest::initTestCase()
{
    QVERIFY(m_Scratch.Prepare());
}

void CClickToTuneTest::init()
{
    m_pWindow = std::make_unique<CFakeSessionWindow>();
    QVERIFY(m_pWindow->OpenAndSettle());
    m_pWindow->Frame()->resize(1200, 800);
    QTRY_VERIFY(m_pWindow->View()->Plot()->IsLaidOut());
}

void CClickToTuneTest::cleanup()
{
    m_pWindow.reset();
}

int CClickToTuneTest::ClickAt(int nHz)
{
    CSignalPlot* pPlot = m_pWindow->View()->Plot();
    const int x = pPlot->FrequencyToX(nHz);
    QTest::mouseClick(pPlot, Qt::LeftButton, {}, QPoint(x, pPlot->PlotArea().top() + 20));
    return pPlot->XToFrequency(x);
}

bool CClickToTuneTest::CursorDrawnAt(int x) const
{
    const CSignalPlot* pPlot = m_pWindow->View()->Plot();
    const QRect& area = pPlot->PlotArea();
    int nYellow = 0;
    for (int y = area.top(); y < area.top() + area.height() / 2; ++y)
        nYellow += pPlot->Picture().pixel(x, y) == qRgb(255, 255, 0);
    return nYellow > area.height() / 8;
}

void CClickToTuneTest::TuningReadsTheReceiversFrequencyFromTheStart()
{
    QCOMPARE(TuningText(), QStringLiteral("1600 Hz"));
    const CSignalPlot* pPlot = m_pWindow->View()->Plot();
    QVERIFY(CursorDrawnAt(pPlot->FrequencyToX(1600)));
}

void CClickToTuneTest::AClickShowsAtOnceAndTunesTheReceiver_data()
{
    QTest::addColumn<bool>("bStopped");
    QTest::newRow("stopped") << true;
    QTest::newRow("searching for sync") << false;
}

void CClickToTuneTest::AClickShowsAtOnceAndTunesTheReceiver()
{
    QFETCH(bool, bStopped);
    CFakeReceiverSession& session = m_pWindow->Session();
    if (bStopped)
    {
        m_pWindow->View()->OnStop();
        QTRY_VERIFY(!session.IsBusy());
    }
    else
        session.State(RXS_SEARCHING_FOR_SYNC);
    const int nHz = ClickAt(2200);
    QCOMPARE(TuneCalls().last(), QStringLiteral("tune %1").arg(nHz));
    QCOMPARE(TuningText(), QStringLiteral("%1 Hz").arg(nHz));
    const CSignalPlot* pPlot = m_pWindow->View()->Plot();
    QVERIFY(CursorDrawnAt(pPlot->FrequencyToX(nHz)));
    QVERIFY(!CursorDrawnAt(pPlot->FrequencyToX(1600)));

    // A decoding started now searches there first, as --freq does.
    m_pWindow->View()->DecodeRecording(QDir::current().filePath(QStringLiteral("any.wav")));
    QVERIFY2(session.m_Calls.last().endsWith(QStringLiteral(" at %1").arg(nHz)),
             qPrintable(session.m_Calls.last()));
    session.FinishDecoding();
}

void CClickToTuneTest::AClickWhileABlockIsReadTunesWhenTheBlockHasEnded_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the block") << "block";
    QTest::newRow("the sync lost") << "searching";
    QTest::newRow("Stop") << "stop";
}

void CClickToTuneTest::AClickWhileABlockIsReadTunesWhenTheBlockHasEnded()
{
    QFETCH(QString, end);
    CFakeReceiverSession& session = m_pWindow->Session();
    session.State(RXS_READING_BLOCK);
    const int nTunes = TuneCalls().size();
    const int nHz = ClickAt(1750);
    QCOMPARE(TuneCalls().size(), nTunes);
    // Shown at once, and it stays shown while the receiver reports its own tuning.
    const CSignalPlot* pPlot = m_pWindow->View()->Plot();
    QVERIFY(TuningText().startsWith(QStringLiteral("%1 Hz").arg(nHz)));
    QVERIFY(CursorDrawnAt(pPlot->FrequencyToX(nHz)));
    session.Pass();
    QVERIFY(CursorDrawnAt(pPlot->FrequencyToX(nHz)));
    QVERIFY(TuningText().startsWith(QStringLiteral("%1 Hz").arg(nHz)));
    QCOMPARE(TuneCalls().size(), nTunes);

    if (end == QStringLiteral("block"))
        session.Block(CFakeReceiverSession::Bytes{}, true);
    else if (end == QStringLiteral("searching"))
        session.State(RXS_SEARCHING_FOR_SYNC);
    else
    {
        m_pWindow->View()->OnStop();
        QTRY_VERIFY(!session.IsBusy());
    }
    QCOMPARE(TuneCalls().size(), nTunes + 1);
    QCOMPARE(TuneCalls().last(), QStringLiteral("tune %1").arg(nHz));
    QCOMPARE(TuningText(), QStringLiteral("%1 Hz").arg(nHz));
    session.Pass();
    QVERIFY(CursorDrawnAt(pPlot->FrequencyToX(nHz)));
}

QTEST_MAIN(CClickToTuneTest)
#include "ClickToTuneTest.moc"
