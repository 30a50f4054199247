// Beacon lock in the window: the radio's settings and the switch kept across runs; a
// recording of a beacon 20 Hz off its target, played through the window, moves a real
// rigctld's dummy radio by that much; a radio that cannot be reached is said in words.
#include "BeaconLock.h"
#include "BeaconLockMenu.h"
#include "BeaconPanel.h"
#include "BeaconSignal.h"
#include "BeaconTool.h"
#include "DemoBlocks.h"
#include "FrequencyChart.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "PrivateUserDirs.h"
#include "RadioSettingsDlg.h"
#include "RigctlDaemon.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "quadrel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sstream>

// The tests share one set of stored settings, since each new frame reads what an earlier one left.
// So each test sets up the radio it needs and ends with the lock switched off.
class CBeaconLockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void SettingsAndSwitchAreKeptAcrossRuns_data();
    void SettingsAndSwitchAreKeptAcrossRuns();
    void ARadioThatCannotBeReachedIsSaidInWords_data();
    void ARadioThatCannotBeReachedIsSaidInWords();
    void APlayedBeaconOffItsTargetMovesTheRadio();
    void ABeaconThatSendsCodedFramesIsKeptCorrected();

private:
    // A frame on a new document, the engine not started.
    std::unique_ptr<CMainFrame> NewFrame();
    // Returns void because QVERIFY leaves the function with a plain return.
    static void SetUpRadio(CMainFrame& frame, const SRadioSetup& setup);

    // Holds the user directories and the current directory for the whole run; the files in it go
    // when the test object does.
    QTemporaryDir m_Scratch;
    // Owned here, because the frame is given only a plain pointer to it. It must outlive the frame
    // made on it.
    std::unique_ptr<CTelvaneDoc> m_pDoc;
};

void CBeaconLockTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    // Qt builds its default settings and application data paths from these two names, so they are
    // set before the first frame is made.
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
}

std::unique_ptr<CMainFrame> CBeaconLockTest::NewFrame()
{
    // This destroys the document of the call before, so a frame that stands on it must be gone by
    // now.
    m_pDoc = std::make_unique<CTelvaneDoc>();
    m_pDoc->OnNewDocument();
    auto pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    pFrame->View()->SetUp();
    return pFrame;
}

void CBeaconLockTest::cleanup()
{
    // The pace holds beyond the test that sets it. QtTest calls cleanup even after a failed check,
    // so a test that speeds playback up cannot pass its pace on to the next one.
    fnSetPlaybackPace(1.0);
}

// Through the dialog, as an operator would.
void CBeaconLockTest::SetUpRadio(CMainFrame& frame, const SRadioSetup& setup)
{
    frame.BeaconLockMenu()->SettingsAction()->trigger();
    // The dialog is fetched straight after the trigger, which works only while the action opens it
    // without blocking until it is closed.
    CRadioSettingsDlg* pDialog = frame.BeaconLockMenu()->SettingsDialog();
    QVERIFY(pDialog != nullptr);
    QVERIFY(pDialog->isVisible());
    // The fields are found by object name, so renaming one in the dialog makes findChild return
    // null here.
    pDialog
        ->findChild<QRadioButton*>(setup.bDaemon ? QStringLiteral("useRigctld")
                                                 : QStringLiteral("useHamlib"))
        ->setChecked(true);
    // Both kinds of radio are filled in whichever is chosen, so the values of the unused kind are
    // entered and compared as well.
    pDialog->findChild<QLineEdit*>(QStringLiteral("rigctldHost"))->setText(setup.host);
    pDialog->findChild<QSpinBox*>(QStringLiteral("rigctldPort"))->setValue(setup.nDaemonPort);
    pDialog->findChild<QSpinBox*>(QStringLiteral("hamlibModel"))->setValue(setup.nModel);
    pDialog->findChild<QLineEdit*>(QStringLiteral("hamlibPort"))->setText(setup.port);
    pDialog->findChild<QDoubleSpinBox*>(QStringLiteral("targetHz"))->setValue(setup.dTargetHz);
    pDialog->findChild<QDoubleSpinBox*>(QStringLiteral("deadbandHz"))->setValue(setup.dDeadbandHz);
    pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The dialog may go only when events are processed, so this waits; the next opening then
    // cannot pick up the closed one.
    QTRY_VERIFY(frame.BeaconLockMenu()->SettingsDialog() == nullptr);
}

// The rows differ in every setting. The second starts from what the first has stored, so a setting
// that is not saved shows up with the first row's value.
void CBeaconLockTest::SettingsAndSwitchAreKeptAcrossRuns_data()
{
    QTest::addColumn<bool>("daemon");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("daemonPort");
    QTest::addColumn<double>("targetHz");
    QTest::addColumn<double>("deadbandHz");
    QTest::addColumn<bool>("lockOn");
    QTest::newRow("rigctld, lock on")
        << true << 1 << QString() << QStringLiteral("localhost") << 4600 << 1500.0 << 2.5 << true;
    QTest::newRow("Hamlib model on a port, lock off")
        << false << 1020 << QStringLiteral("/dev/ttyUSB3") << QStringLiteral("127.0.0.1") << 4532
        << 2100.0 << 10.0 << false;
}

void CBeaconLockTest::SettingsAndSwitchAreKeptAcrossRuns()
{
    QFETCH(bool, daemon);
    QFETCH(int, model);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(int, daemonPort);
    QFETCH(double, targetHz);
    QFETCH(double, deadbandHz);
    QFETCH(bool, lockOn);
    SRadioSetup setup;
    setup.bDaemon = daemon;
    setup.nModel = model;
    setup.port = port;
    setup.host = host;
    setup.nDaemonPort = daemonPort;
    setup.dTargetHz = targetHz;
    setup.dDeadbandHz = deadbandHz;
    {
        // The first run. The enclosing block destroys this frame before NewFrame is called again
        // and replaces the document under it.
        auto pFrame = NewFrame();
        // From the other row's values, so that nothing passes by staying as it was.
        QVERIFY(!(pFrame->View()->BeaconLock().Setup() == setup));
        SetUpRadio(*pFrame, setup);
        QCOMPARE(pFrame->View()->BeaconLock().Setup().Address(), setup.Address());
        pFrame->BeaconLockMenu()->LockAction()->setChecked(lockOn);
        QCOMPARE(pFrame->View()->BeaconLock().IsOn(), lockOn);
    }
    // The second run: nothing is entered this time, so whatever matches the row has come from the
    // stored settings.
    auto pFrame = NewFrame();
    CBeaconLock& lock = pFrame->View()->BeaconLock();
    QVERIFY(lock.Setup() == setup);
    QCOMPARE(lock.IsOn(), lockOn);
    QCOMPARE(pFrame->BeaconLockMenu()->LockAction()->isChecked(), lockOn);
    // The stored target must reach the chart too, not only the lock.
    QCOMPARE(pFrame->View()->BeaconPanel()->Chart()->TargetHz(), targetHz);
    // The dialog opens on them.
    pFrame->BeaconLockMenu()->SettingsAction()->trigger();
    CRadioSettingsDlg* pDialog = pFrame->BeaconLockMenu()->SettingsDialog();
    QVERIFY(pDialog != nullptr);
    QVERIFY(pDialog->Setup() == setup);
    pDialog->reject();
    // The switch is stored like the settings, so leaving it on would start the next test's frame
    // with the lock already on.
    pFrame->BeaconLockMenu()->LockAction()->setChecked(false);
}

void CBeaconLockTest::ARadioThatCannotBeReachedIsSaidInWords_data()
{
    QTest::addColumn<bool>("daemon");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected"); // what the state begins with; %1 the free port
    QTest::newRow("rigctld not running")
        << true << 1 << QString()
        << QStringLiteral("radio not reachable: cannot reach rigctld at 127.0.0.1:%1");
    QTest::newRow("serial radio on a missing port")
        << false << 1020 << QStringLiteral("/nonexistent/ttyRADIO")
        << QStringLiteral("radio not reachable: cannot reach the radio (Hamlib model 1020 on "
                          "/nonexistent/ttyRADIO)");
}

void CBeaconLockTest::ARadioThatCannotBeReachedIsSaidInWords()
{
    QFETCH(bool, daemon);
    QFETCH(int, model);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    // A port on which nothing listens makes the failure certain, even on a machine where a rigctld
    // is running on some other port.
    const int nPort = FreeTcpPort();
    QVERIFY(nPort > 0 && !AcceptsTcp(nPort));
    auto pFrame = NewFrame();
    SRadioSetup setup;
    setup.bDaemon = daemon;
    setup.nModel = model;
    setup.port = port;
    setup.nDaemonPort = nPort;
    SetUpRadio(*pFrame, setup);
    CBeaconPanel* pPanel = pFrame->View()->BeaconPanel();
    // With the lock off the panel says just that, although the radio set up here could not be
    // reached.
    QCOMPARE(pPanel->LockText(), QStringLiteral("off"));
    auto* pLockLabel = pPanel->findChild<QLabel*>(QStringLiteral("beaconLockState"));
    // Both heights are taken while the text is the short "off", to be compared once the long
    // failure text stands there.
    const int nPanelHeight = pPanel->sizeHint().height();
    const int nLabelHeight = pLockLabel->maximumHeight();
    pFrame->BeaconLockMenu()->LockAction()->setChecked(true);
    // Only the rigctld row has a place for the port; calling arg on a text without one makes Qt
    // print a warning.
    const QString want = expected.contains(QStringLiteral("%1")) ? expected.arg(nPort) : expected;
    QTRY_VERIFY_WITH_TIMEOUT(pPanel->LockText().startsWith(want), 10000);
    QCOMPARE(pFrame->View()->BeaconLock().StateText(), pPanel->LockText());
    // One line of reason and when the radio is tried again, in a panel that keeps its size.
    const QString failed = pPanel->LockText();
    // The reason is held to between 1 and 120 characters without a line break, followed by the
    // time of the next try.
    const QRegularExpression shape(QStringLiteral(
        "^radio not reachable: [^\\n]{1,120}; next try at \\d\\d:\\d\\d:\\d\\d UTC$"));
    QVERIFY2(shape.match(failed).hasMatch(), qPrintable(failed));
    QCOMPARE(pPanel->sizeHint().height(), nPanelHeight);
    QCOMPARE(pLockLabel->maximumHeight(), nLabelHeight);
    // The event in Messages, once.
    const QStringList messages =
        pFrame->MessageLog()->Texts().filter(QStringLiteral("Beacon lock: "));
    QCOMPARE(messages.size(), 1);
    // The first 21 characters are "radio not reachable: ", which the message leaves out: it goes
    // from "Beacon lock: " straight to "cannot reach".
    QVERIFY2(messages.first().startsWith(QStringLiteral("Beacon lock: ") + want.mid(21)),
             qPrintable(messages.first()));
    // Tried again: the next try moves on, and the message is not repeated.
    QTRY_VERIFY_WITH_TIMEOUT(pPanel->LockText() != failed, 15000);
    // The wait above ends at the first text that differs, so that text must already be a whole
    // failure line with a new time; a passing state shown between two tries would fail here.
    QVERIFY2(shape.match(pPanel->LockText()).hasMatch(), qPrintable(pPanel->LockText()));
    QCOMPARE(pFrame->MessageLog()->Texts().filter(QStringLiteral("Beacon lock: ")).size(), 1);
    pFrame->BeaconLockMenu()->LockAction()->setChecked(false);
    QCOMPARE(pPanel->LockText(), QStringLiteral("off"));
}

void CBeaconLockTest::APlayedBeaconOffItsTargetMovesTheRadio()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CRigctlDaemon daemon(dir.path().toStdString());
    QVERIFY2(daemon.Started(), "rigctld did not start");
    // The sideband decides the direction of the correction. In upper sideband the audio is the
    // received frequency less the dial, so a beacon heard at 1620 Hz instead of 1600 Hz needs the
    // dial 20 Hz higher, at 145950020.
    daemon.Rigctl("M USB 2400");
    daemon.Rigctl("F 145950000");
    // Read back first, so that the comparison after the correction rests on a dial known to have
    // taken the command.
    const long long nDialBefore = daemon.DialHz();
    QCOMPARE(nDialBefore, 145950000LL);

    // The beacon 20 Hz above the target of 1600 Hz, two blocks: the radio moves after the
    // first.
    SBeaconOptions options;
    options.dCarrierHz = 1620.0;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    const QString wav = dir.filePath(QStringLiteral("beacon.wav"));
    std::string error;
    QVERIFY(WriteWavFile(wav.toStdString(), SynthesizeBeacon(RandomBlocks(2, 6), options), 8000,
                         &error));

    auto pFrame = NewFrame();
    SRadioSetup setup;
    setup.bDaemon = true;
    setup.host = QStringLiteral("127.0.0.1");
    setup.nDaemonPort = daemon.Port();
    setup.dTargetHz = 1600.0;
    // The 20 Hz offset lies well outside this deadband, so a correction is due.
    setup.dDeadbandHz = 3.0;
    SetUpRadio(*pFrame, setup);
    CBeaconLock& lock = pFrame->View()->BeaconLock();
    // Listening starts before the lock is switched on, so no correction can slip by unseen.
    QSignalSpy corrected(&lock, &CBeaconLock::Corrected);
    pFrame->BeaconLockMenu()->LockAction()->setChecked(true);
    // The lock must have reached the radio and read its dial before the recording starts;
    // otherwise the first block could end with no radio to correct.
    QTRY_VERIFY_WITH_TIMEOUT(lock.StateText().endsWith(QStringLiteral("radio at 145.950000 MHz")),
                             10000);
    pFrame->View()->PlayRecording(wav);
    QVERIFY(corrected.wait(60000));
    // The whole offset at once, upwards in upper sideband.
    QVERIFY2(std::fabs(corrected.first().at(0).toDouble() - 20.0) < 1.0,
             qPrintable(QString::number(corrected.first().at(0).toDouble())));
    // Asked of the daemon itself, so the test sees what the radio really did; the lock's own idea
    // of the dial must then agree with it.
    const long long nDial = daemon.DialHz();
    QVERIFY2(std::llabs(nDial - (nDialBefore + 20)) <= 1, qPrintable(QString::number(nDial)));
    QCOMPARE(static_cast<long long>(lock.DialHz()), nDial);
    // The dummy radio does not move the audio: the beacon is still 20 Hz off, not locked.
    const QString state = pFrame->View()->BeaconPanel()->LockText();
    QVERIFY2(state.startsWith(QStringLiteral("correcting: beacon +20.0 Hz from 1600 Hz; last "
                                             "correction +20 Hz at ")),
             qPrintable(state));
    // Playback is brought to a full stop first, so that no second from the recording can follow
    // the one made by hand below and change the text again.
    pFrame->View()->OnStop();
    QTRY_VERIFY_WITH_TIMEOUT(pFrame->View()->IsIdle(), 10000);
    // A second without a locked beacon: the old correction no longer reads as a lock.
    RX_BEACON_TRACK unlocked{};
    // Far past the end of the recording, so this second counts as later than the correction; the
    // other fields stay zero.
    unlocked.dSeconds = 1e6;
    lock.OnSecond(unlocked);
    const QString waiting = pFrame->View()->BeaconPanel()->LockText();
    QVERIFY2(waiting.startsWith(QStringLiteral("waiting for the beacon to lock; last correction "
                                               "+20 Hz at ")),
             qPrintable(waiting));
    pFrame->BeaconLockMenu()->LockAction()->setChecked(false);
}

void CBeaconLockTest::ABeaconThatSendsCodedFramesIsKeptCorrected()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CRigctlDaemon daemon(dir.path().toStdString());
    QVERIFY2(daemon.Started(), "rigctld did not start");
    daemon.Rigctl("M USB 2400");
    daemon.Rigctl("F 145950000");
    // Blocks and coded frames alternating, 20 Hz above the target all along: the dummy radio
    // does not move the audio, so every chance to correct is taken.
    const QString wav = dir.filePath(QStringLiteral("beacon.wav"));
    std::ostringstream out;
    std::ostringstream err;
    // The tool runs inside the test with its output caught in the two streams. Three blocks
    // alternating with coded frames leave two frames between them, the count expected at the end.
    QCOMPARE(RunBeaconTool({"--mode", "beacon", "--blocks", "3", "--freq", "1620", "--ebn0", "16",
                            "--ssb", "--seed", "9", wav.toStdString()},
                           out, err),
             kBeaconExitOk);

    auto pFrame = NewFrame();
    SRadioSetup setup;
    setup.bDaemon = true;
    setup.host = QStringLiteral("127.0.0.1");
    setup.nDaemonPort = daemon.Port();
    // Target and deadband keep their defaults, so the 1620 Hz of the recording is 20 Hz too high
    // only while the default target is 1600 Hz.
    SetUpRadio(*pFrame, setup);
    CBeaconLock& lock = pFrame->View()->BeaconLock();
    // The coded frames received when each correction came, and every state shown after one.
    QList<int> framesAtCorrection;
    QStringList statesAfter;
    // The count is read at the moment of the signal, which tells whether a correction came before
    // or after a coded frame.
    connect(&lock, &CBeaconLock::Corrected, this,
            [&] { framesAtCorrection.append(m_pDoc->m_CodedFrames.Count()); });
    connect(&lock, &CBeaconLock::StateChanged, this,
            [&](const QString& text)
            {
                // Texts from before the first correction, such as those of reaching the radio, are
                // left out.
                if (!framesAtCorrection.isEmpty())
                    statesAfter.append(text);
            });
    pFrame->BeaconLockMenu()->LockAction()->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(lock.StateText().endsWith(QStringLiteral("radio at 145.950000 MHz")),
                             10000);
    // A minute of beacon at four times its pace: the radio still takes each correction
    // long before the next second comes.
    QCOMPARE(fnSetPlaybackPace(0.25), 0.25);
    pFrame->View()->PlayRecording(wav);
    QTRY_VERIFY_WITH_TIMEOUT(m_pDoc->m_StateText == CTelvaneView::StateTextOf(RXS_END_OF_DATA),
                             120000);
    QCOMPARE(m_pDoc->m_CodedFrames.Count(), 2);
    // The count only grows, so the last entry is enough: 0, 1 passes, while 0, 0 would mean that
    // correcting ended before the first coded frame was received.
    QVERIFY2(
        !framesAtCorrection.isEmpty() && framesAtCorrection.last() >= 1,
        qPrintable(QStringLiteral("corrections at frame counts: %1")
                       .arg(QVariant::fromValue(framesAtCorrection).toStringList().join(','))));
    // Each correction moves the dial further while the audio stays 20 Hz off, so the end frequency
    // depends on how many there were. The lock is therefore compared with the daemon and not with
    // a fixed number.
    QCOMPARE(static_cast<long long>(lock.DialHz()), daemon.DialHz());
    // Never "locked" with the beacon 20 Hz off.
    QVERIFY2(statesAfter.filter(QRegularExpression(QStringLiteral("^locked"))).isEmpty(),
             qPrintable(statesAfter.join('\n')));
    pFrame->BeaconLockMenu()->LockAction()->setChecked(false);
}

// Makes the QApplication that the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(CBeaconLockTest)
#include "BeaconLockTest.moc"
