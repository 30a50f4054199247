// The window receiving what the beacon sends beside its blocks, and repairing weak blocks:
// generated recordings played through the engine, in the main frame on the offscreen
// platform, with settings and logs in a folder of the test's own.
#include "BeaconPanel.h"
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "DetectorSwitch.h"
#include "FrequencyChart.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "PrivateUserDirs.h"
#include "RepairSwitch.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "TextPanel.h"
#include "Transmission.h"
#include "quadrel.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CCodedFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void BeaconRecordingFillsTheCodedTabTheCountsAndTheLog();
    void DetectorAndRepairSwitchesAreKeptAcrossRunsAndReachTheEngine();
    void DecodeGivesWhatPlayGives_data();
    void DecodeGivesWhatPlayGives();

private:
    void OpenWindow();
    // Plays the recording and waits for its end.
    bool PlayToTheEnd(const QString& path, double dSeconds);
    QString PanelText() const { return View()->TextPanel()->toPlainText(); }
    CTelvaneView* View() const { return m_pFrame->View(); }
    static QString DayFile(const char* pszFormat);
    // How many messages tell of a repaired block.
    int RepairMessages() const;
    // What was received, blocks and frames in order, without the times they came at.
    QString ReceivedWithoutTimes() const;

    QTemporaryDir m_Scratch;
    std::unique_ptr<CTelvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void CCodedFramesTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
}

void CCodedFramesTest::init()
{
    QSettings().clear();
    OpenWindow();
}

void CCodedFramesTest::OpenWindow()
{
    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    // A recording is played in place of the sound card.
    View()->SetUp();
    m_pFrame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
}

void CCodedFramesTest::cleanup()
{
    m_pFrame.reset();
    m_pDoc.reset();
    fnSetPlaybackPace(1.0);
}

bool CCodedFramesTest::PlayToTheEnd(const QString& path, double dSeconds)
{
    // As fast as the view reads the spectra, which it does for every pass: the receiver
    // sees what it would at the audio's pace.
    if (fnSetPlaybackPace(0.0) != 0.0)
        return false;
    QSignalSpy started(View(), &CTelvaneView::RecordingStarted);
    View()->PlayRecording(path);
    if ((started.isEmpty() && !started.wait(30000)) || !started.at(0).at(0).toBool())
        return false;
    const std::string end = CTelvaneView::StateTextOf(RXS_END_OF_DATA);
    return QTest::qWaitFor([this, &end] { return m_pDoc->m_StateText == end; },
                           static_cast<int>(dSeconds * 1000) + 20000);
}

QString CCodedFramesTest::DayFile(const char* pszFormat)
{
    char szName[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(szName, sizeof szName, pszFormat, &utc);
    return QString::fromLatin1(szName);
}

int CCodedFramesTest::RepairMessages() const
{
    int nCount = 0;
    for (const QString& text : m_pFrame->MessageLog()->Texts())
        nCount += text.contains(QStringLiteral(" repaired: "));
    return nCount;
}

void CCodedFramesTest::BeaconRecordingFillsTheCodedTabTheCountsAndTheLog()
{
    // A block, then two frames, as the beacon alternates them (it runs out of blocks).
    const char* const texts[] = {"FIRST FRAME\nof the test\n\nlast line one",
                                 "SECOND FRAME\nline two\nline three\nline four"};
    std::vector<CodedPayload> frames;
    for (const char* pszText : texts)
    {
        CodedPayload payload{};
        std::string error;
        QVERIFY2(PayloadFromText(pszText, &payload, &error), error.c_str());
        frames.push_back(payload);
    }
    const std::vector<BlockData> blocks = RandomBlocks(1, 5);
    SBeaconOptions options;
    options.nIdleBefore = 40;
    options.nIdleBetween = 8;
    const std::vector<int16_t> samples =
        SynthesizeBits(TransmissionBits(blocks, frames, options), options);
    const QString path = QDir::current().filePath(QStringLiteral("beacon.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), samples, 8000, &error), error.c_str());

    const QString codedLog = DayFile("T%y%m%d.coded");
    QFile::remove(codedLog);
    View()->findChild<QCheckBox*>(QStringLiteral("logToFile"))->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 1);
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabCoded);
    QVERIFY(PlayToTheEnd(path, samples.size() / 8000.0));

    // Both frames, counted with the block.
    QCOMPARE(View()->BlocksGood(), 1);
    QCOMPARE(m_pDoc->m_CodedFrames.Count(), 2);
    QCOMPARE(View()->findChild<QLabel*>(QStringLiteral("blockCounts"))->text(),
             QStringLiteral("1 (1 good, 0 bad), coded 2 (2 decoded)"));

    // The open tab shows them newest first, each headed by its time and verdict, each
    // line padded to 64 characters.
    const QString shown = PanelText();
    QCOMPARE(shown, QString::fromLatin1(m_pDoc->GetTabText().c_str()));
    qsizetype nAt = 0;
    for (int nFrame = 1; nFrame >= 0; --nFrame)
    {
        const qsizetype nHeader =
            shown.indexOf(QStringLiteral(" UTC  RS corrected 0+0 bytes\n"), nAt);
        QVERIFY2(nHeader >= 0, qPrintable(shown));
        QString lines;
        for (const QString& line : QString::fromLatin1(texts[nFrame]).split(QLatin1Char('\n')))
            lines += line.leftJustified(64) + QLatin1Char('\n');
        QCOMPARE(shown.indexOf(lines, nHeader), shown.indexOf(QLatin1Char('\n'), nHeader) + 1);
        nAt = nHeader + 1;
    }

    // Raw Data shows the last frame's bytes after the block's.
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);
    QString hex;
    for (int n = 0; n < 12; ++n)
        hex += QStringLiteral("%1 ").arg(frames[1][n], 2, 16, QLatin1Char('0'));
    const QString raw = PanelText();
    QVERIFY2(raw.indexOf(QStringLiteral("Last coded frame")) > raw.indexOf(QStringLiteral("000-[")),
             qPrintable(raw));
    QVERIFY2(raw.contains(QStringLiteral("bytes\n") + hex), qPrintable(raw));

    // The frames' own daily log holds their bytes, in order.
    QFile log(codedLog);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(codedLog));
    const QByteArray logged = log.readAll();
    QCOMPARE(logged.size(), 2 * RX_CODED_FRAME_BYTES);
    for (int nFrame = 0; nFrame < 2; ++nFrame)
        QCOMPARE(
            logged.mid(nFrame * RX_CODED_FRAME_BYTES, RX_CODED_FRAME_BYTES),
            QByteArray(reinterpret_cast<const char*>(frames[nFrame].data()), RX_CODED_FRAME_BYTES));

    // Clear Data forgets them.
    View()->OnClearData();
    QCOMPARE(m_pDoc->m_CodedFrames.Count(), 0);
    QVERIFY(!View()
                 ->findChild<QLabel*>(QStringLiteral("blockCounts"))
                 ->text()
                 .contains(QStringLiteral("coded")));
}

void CCodedFramesTest::DetectorAndRepairSwitchesAreKeptAcrossRunsAndReachTheEngine()
{
    // Weak enough that a block fails its CRC, strong enough for the repair gate to let a
    // repair through, with a noise seed that leaves the second of the two blocks to repair.
    // The idle pattern before them is long enough for the receiver to settle whatever it
    // received before.
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 11.0;
    options.dCarrierOffsetHz = 3.0;
    options.nIdleBefore = 250;
    options.nIdleBetween = 30;
    options.nSeed = 4;
    std::vector<BlockData> blocks = DemoBlocks();
    blocks.resize(2);
    const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);
    const QString path = QDir::current().filePath(QStringLiteral("weak.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), samples, 8000, &error), error.c_str());
    const double dSeconds = samples.size() / 8000.0;

    // The coherent detector, on by default, decodes both blocks as they are.
    QAction* pCoherent = m_pFrame->DetectorSwitch()->Action();
    QVERIFY(pCoherent->isChecked());
    QVERIFY(PlayToTheEnd(path, dSeconds));
    QCOMPARE(View()->BlocksGood(), static_cast<int>(blocks.size()));
    QCOMPARE(RepairMessages(), 0);

    // The differential detector alone leaves a block to repair; that switch is kept too.
    pCoherent->trigger();
    QVERIFY(!pCoherent->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("Receiver/CoherentDetection")).toBool(), false);
    View()->OnClearData();

    // Repair off at first: nothing is repaired.
    QAction* pSwitch = m_pFrame->RepairSwitch()->Action();
    QVERIFY(!pSwitch->isChecked());
    QVERIFY(PlayToTheEnd(path, dSeconds));
    const int nGoodWithout = View()->BlocksGood();
    QCOMPARE(RepairMessages(), 0);
    QVERIFY2(nGoodWithout < static_cast<int>(blocks.size()), "no block to repair");

    // Turned on, it is on again in the next run, and repairs.
    pSwitch->trigger();
    QVERIFY(pSwitch->isChecked());
    cleanup();
    OpenWindow();
    pSwitch = m_pFrame->RepairSwitch()->Action();
    QVERIFY(pSwitch->isChecked());
    QVERIFY(!m_pFrame->DetectorSwitch()->Action()->isChecked());
    QVERIFY(PlayToTheEnd(path, dSeconds));
    QVERIFY2(RepairMessages() > 0, qPrintable(m_pFrame->MessageLog()->Texts().join('\n')));
    QCOMPARE(View()->BlocksGood(), nGoodWithout + RepairMessages());
    QCOMPARE(View()->BlocksReceived(), static_cast<int>(blocks.size()));
    // The last block was the repaired one: its verdict and Raw Data say so.
    QCOMPARE(View()->findChild<QLabel*>(QStringLiteral("verdict"))->text(),
             QStringLiteral("Last CRC OK, repaired"));
    View()->Tabs()->setCurrentIndex(CTelvaneDoc::kTabRawData);
    QVERIFY2(PanelText().startsWith(QStringLiteral("*** REPAIRED: 1 bit flipped")),
             qPrintable(PanelText().left(80)));

    // Off again, for the next run and for the engine.
    pSwitch->trigger();
    QVERIFY(!pSwitch->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("Receiver/RepairWeakBlocks")).toBool(), false);

    // Every block taken is kept for an export; a new session starts from nothing received,
    // the block counts too.
    QCOMPARE(m_pDoc->m_Received.BlockCount(), View()->BlocksReceived());
    m_pFrame->ResetSession();
    QCOMPARE(m_pDoc->m_Received.BlockCount(), 0);
    QCOMPARE(View()->BlocksReceived(), 0);
    QCOMPARE(View()->findChild<QLabel*>(QStringLiteral("blockCounts"))->text(),
             QStringLiteral("0 (0 good, 0 bad)"));
}

QString CCodedFramesTest::ReceivedWithoutTimes() const
{
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC"));
    return QString::fromStdString(m_pDoc->m_Received.Text()).replace(time, QStringLiteral("T"));
}

void CCodedFramesTest::DecodeGivesWhatPlayGives_data()
{
    QTest::addColumn<bool>("bBeaconMode");
    QTest::addColumn<bool>("bCoherent");
    QTest::addColumn<bool>("bRepair");
    // Blocks and coded frames in turn, the coherent detector on as it is by default.
    QTest::newRow("beacon mode") << true << true << false;
    // Weak blocks: one of them passes only with the repair, another only coherently.
    QTest::newRow("weak, differential, repair") << false << false << true;
    QTest::newRow("weak, coherent") << false << true << false;
}

void CCodedFramesTest::DecodeGivesWhatPlayGives()
{
    QFETCH(bool, bBeaconMode);
    QFETCH(bool, bCoherent);
    QFETCH(bool, bRepair);
    SBeaconOptions options;
    options.bNoise = true;
    options.nIdleBefore = 250;
    options.nIdleBetween = 30;
    std::vector<int16_t> samples;
    if (bBeaconMode)
    {
        options.dEbN0Db = 13.0;
        options.dCarrierOffsetHz = 20.0;
        options.nSeed = 9;
        std::vector<CodedPayload> frames;
        for (const char* pszText : {"ONE\nframe", "TWO\nframe", "THREE\nframe"})
        {
            CodedPayload payload{};
            std::string error;
            QVERIFY2(PayloadFromText(pszText, &payload, &error), error.c_str());
            frames.push_back(payload);
        }
        samples = SynthesizeBits(TransmissionBits(RandomBlocks(3, 11), frames, options), options);
    }
    else
    {
        // As in the switches' test: the differential detector leaves a block to repair.
        options.dEbN0Db = 11.0;
        options.dCarrierOffsetHz = 3.0;
        options.nSeed = 4;
        std::vector<BlockData> blocks = DemoBlocks();
        blocks.resize(2);
        samples = SynthesizeBeacon(blocks, options);
    }
    const QString path = QDir::current().filePath(QStringLiteral("same.wav"));
    std::string error;
    QVERIFY2(WriteWavFile(path.toStdString(), samples, 8000, &error), error.c_str());
    const double dSeconds = samples.size() / 8000.0;

    QAction* pCoherent = m_pFrame->DetectorSwitch()->Action();
    if (pCoherent->isChecked() != bCoherent)
        pCoherent->trigger();
    QAction* pRepair = m_pFrame->RepairSwitch()->Action();
    if (pRepair->isChecked() != bRepair)
        pRepair->trigger();
    const QString codedLog = DayFile("T%y%m%d.coded");
    QFile::remove(codedLog);
    View()->findChild<QCheckBox*>(QStringLiteral("logToFile"))->click();
    QCOMPARE(m_pDoc->m_bLogToFile, 1);

    QVERIFY(PlayToTheEnd(path, dSeconds));
    const QString played = ReceivedWithoutTimes();
    const QString playedCounts = View()->findChild<QLabel*>(QStringLiteral("blockCounts"))->text();
    const int nPlayedGood = View()->BlocksGood();
    const int nPlayedFrames = m_pDoc->m_CodedFrames.Count();
    const int nPlayedDecoded = m_pDoc->m_CodedFrames.DecodedCount();
    const qint64 nPlayedLog = QFileInfo(codedLog).size();
    const int nPlayedPoints = View()->BeaconPanel()->Chart()->PointCount();
    // A recording that shows the switches at work: frames, or a block passed by them.
    if (bBeaconMode)
        QVERIFY2(nPlayedFrames >= 2, qPrintable(playedCounts));
    else
        QVERIFY2(nPlayedGood == 2, qPrintable(playedCounts));
    QVERIFY(nPlayedPoints > 0);

    View()->OnClearData();
    QFile::remove(codedLog);
    QSignalSpy finished(&View()->Session(), &CReceiverSession::DecodeFinished);
    View()->DecodeRecording(path);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);

    // The same blocks and frames, in the same order, with the same verdicts and repairs.
    QCOMPARE(ReceivedWithoutTimes(), played);
    QCOMPARE(View()->findChild<QLabel*>(QStringLiteral("blockCounts"))->text(), playedCounts);
    QCOMPARE(QFileInfo(codedLog).size(), nPlayedLog);
    QCOMPARE(QFileInfo(codedLog).size(), qint64(nPlayedFrames) * RX_CODED_FRAME_BYTES);
    // The beacon's seconds, on the recording's own clock, to its end; its values ended.
    const CFrequencyChart* pChart = View()->BeaconPanel()->Chart();
    QVERIFY2(
        std::abs(pChart->PointCount() - nPlayedPoints) <= 1,
        qPrintable(QStringLiteral("%1 against %2").arg(pChart->PointCount()).arg(nPlayedPoints)));
    QVERIFY(pChart->PointSeconds(pChart->PointCount() - 1) > dSeconds - 3.0);
    QVERIFY(View()->BeaconPanel()->HasEnded());
    // The end says what was found.
    const QString said =
        QStringLiteral("Decoded %1: %2 blocks (%3 good), %4 coded frames (%5 decoded)")
            .arg(path)
            .arg(View()->BlocksReceived())
            .arg(nPlayedGood)
            .arg(nPlayedFrames)
            .arg(nPlayedDecoded);
    QVERIFY2(m_pFrame->MessageLog()->Texts().join(QLatin1Char('\n')).contains(said),
             qPrintable(said));
    View()->findChild<QCheckBox*>(QStringLiteral("logToFile"))->click();
}

int RunCodedFramesTest(int argc, char** argv)
{
    CCodedFramesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CodedFramesTest.moc"
