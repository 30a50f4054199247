// The file commands on their keys: Ctrl+O plays a recording, Ctrl+S exports what was
// received to a file the operator names and never over a recording or a daily log, Ctrl+N
// clears the session only once the operator has agreed; recordings enter the recent-file
// list of ten.
#include "BeaconSignal.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "PrivateUserDirs.h"
#include "RecentFiles.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace
{

// Answers each modal dialog that comes up while it lives, as an operator would: a file
// dialog with m_File, a message box with the button whose text is m_Button (else the one
// that accepts). Keeps the texts of the boxes and the titles of the file dialogs.
class CModalAnswerer
{
public:
    // An empty button text means that each box is agreed to. Give the exact text of a button to
    // have that one pressed instead.
    CModalAnswerer(QString file, QString button)
        : m_File(std::move(file)), m_Button(std::move(button))
    {
        // The connection ends with m_Poll, which is a member, so the lambda never runs with a
        // dangling this.
        QObject::connect(&m_Poll, &QTimer::timeout, [this] { Answer(); });
        // A poll is needed because trigger() does not return while its dialog is open. Timers
        // still fire in the dialog's own event loop, so the answer is given from inside it.
        m_Poll.start(20);
    }

    QStringList m_BoxTexts;
    QStringList m_FileDialogTitles;

private:
    // Deals with one dialog per tick. A modal widget of another kind is noted as answered and left
    // open.
    void Answer()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        // Each dialog once: one being answered may be waiting for a box of its own.
        if (!pModal || m_Answered.contains(pModal))
            return;
        // Kept as a QPointer, which turns null when the dialog is destroyed. A later dialog at the
        // same address is therefore not mistaken for one already answered.
        m_Answered.append(pModal);
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
        {
            m_BoxTexts.append(pBox->text());
            // With a text given only an exact match counts, including any mnemonic mark in it.
            // With none, the first button in the accept or yes role is taken.
            for (QAbstractButton* pButton : pBox->buttons())
                if (pButton->text() == m_Button ||
                    (m_Button.isEmpty() && (pBox->buttonRole(pButton) == QMessageBox::AcceptRole ||
                                            pBox->buttonRole(pButton) == QMessageBox::YesRole)))
                {
                    pButton->click();
                    return;
                }
            // No button matched: the box is closed all the same, so that the test fails at its
            // checks and does not hang in the box.
            pBox->reject();
        }
        else if (auto* pDialog = qobject_cast<QFileDialog*>(pModal))
        {
            m_FileDialogTitles.append(pDialog->windowTitle());
            // Typed, as selectFile leaves a focused name field as it is.
            pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_File);
            // Queued: OK may bring up a box of its own, which the poll must be free to answer.
            QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
        }
    }

    QString m_File;
    QString m_Button;
    QList<QPointer<QWidget>> m_Answered;
    // Declared last, so it is destroyed first and cannot fire while the lists above go away.
    QTimer m_Poll;
};

// Gives the first action below the window that has the keys among its shortcuts, or null. The
// tests that trigger the result at once rely on the keys being there, which TheKeysAreMenuCommands
// checks.
QAction* ActionOnKey(QWidget& window, const QKeySequence& keys)
{
    for (QAction* pAction : window.findChildren<QAction*>())
        if (pAction->shortcuts().contains(keys))
            return pAction;
    return nullptr;
}

// A failed check here returns from this helper only. The test is marked as failed but goes on
// after the call.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a comparison with real content fails without a
// separate check.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The frame is zeroed first, so each field but the bytes and the decoded flag is 0.
RX_CODED_FRAME DecodedFrame(char cFill)
{
    RX_CODED_FRAME frame{};
    std::memset(frame.bytes, cFill, sizeof frame.bytes);
    frame.bDecoded = 1;
    return frame;
}

} // namespace

class CFileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void RecentFilesKeepTheTenNewest();
    void TheKeysAreMenuCommands();
    void OpenPlaysTheChosenRecording();
    void SaveExportsWhatWasReceived();
    void SaveNeverGoesOverARecordingOrALog_data();
    void SaveNeverGoesOverARecordingOrALog();
    void NewClearsTheSessionOnlyWhenAgreed();

private:
    // Shared by the whole run: a file that one test writes is still there for the next, so the
    // tests use names of their own.
    QTemporaryDir m_Scratch;
};

void CFileCommandsTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    // QSettings() finds its store by these two names, so they are set before the first test reads
    // or writes the recent files.
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
}

void CFileCommandsTest::RecentFilesKeepTheTenNewest()
{
    // The settings outlive a single test, so the list is emptied before the counting starts.
    QSettings().remove(QStringLiteral("Recent File List"));
    const auto name = [this](int n) { return m_Scratch.filePath(QStringLiteral("doc%1").arg(n)); };
    // Twelve names go in, so doc1 and doc2 drop off the end and 12 down to 3 remain. Adding 5
    // again moves it and pushes nothing out.
    for (int n = 1; n <= 12; ++n)
        RecentFiles::Add(name(n));
    RecentFiles::Add(name(5)); // already listed: moves to the front
    const QStringList expected = {name(5), name(12), name(11), name(10), name(9),
                                  name(8), name(7),  name(6),  name(4),  name(3)};
    QCOMPARE(RecentFiles::Read(), expected);
    QCOMPARE(QSettings().value(QStringLiteral("Recent File List/File1")).toString(), name(5));
    // The stored list is cut too, not only the one that Read gives back.
    QVERIFY(!QSettings().contains(QStringLiteral("Recent File List/File11")));
}

void CFileCommandsTest::TheKeysAreMenuCommands()
{
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    const struct
    {
        QKeySequence keys;
        const char* pszText;
    } expected[] = {{QKeySequence(Qt::CTRL | Qt::Key_O), "&Play Recording..."},
                    {QKeySequence(Qt::CTRL | Qt::Key_S), "&Export Received..."},
                    {QKeySequence(Qt::CTRL | Qt::Key_N), "&New Session..."}};
    for (const auto& key : expected)
    {
        QAction* pAction = ActionOnKey(frame, key.keys);
        QVERIFY2(pAction != nullptr, qPrintable(key.keys.toString()));
        QCOMPARE(pAction->text(), QString::fromLatin1(key.pszText));
        // On a menu, where the operator can see what the key does.
        QVERIFY2(!pAction->associatedObjects().isEmpty(), qPrintable(key.keys.toString()));
        bool bOnMenu = false;
        // An action can be attached to other objects than menus, such as a toolbar or the window
        // itself, so at least one of them has to be a menu.
        for (QObject* pObject : pAction->associatedObjects())
            bOnMenu = bOnMenu || qobject_cast<QMenu*>(pObject) != nullptr;
        QVERIFY2(bOnMenu, qPrintable(key.keys.toString()));
    }
}

void CFileCommandsTest::OpenPlaysTheChosenRecording()
{
    const QString path = m_Scratch.filePath(QStringLiteral("quiet.wav"));
    std::string error;
    // Three seconds of silence: 8000 * 3 = 24000 samples.
    QVERIFY(WriteWavFile(path.toStdString(), std::vector<int16_t>(8000 * 3, 0), 8000, &error));
    // Kept to show that playing leaves the recording as it was, byte for byte.
    const QByteArray before = ReadFile(path);
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    frame.View()->SetUp();
    QSignalSpy started(frame.View(), &CTelvaneView::RecordingStarted);
    CModalAnswerer answerer(path, QString());
    ActionOnKey(frame, QKeySequence(Qt::CTRL | Qt::Key_O))->trigger();
    // wait() counts only signals that arrive after it is called, so the start has to be reported
    // after trigger() has returned.
    QVERIFY(started.wait(10000));
    QCOMPARE(started.first().at(0).toBool(), true);
    QCOMPARE(answerer.m_FileDialogTitles, QStringList{QStringLiteral("Play Recording")});
    QCOMPARE(ReadFile(path), before);
    // value(0) of an empty list is an empty string, so a missing entry fails the comparison and
    // does not crash.
    QCOMPARE(RecentFiles::Read().value(0), QFileInfo(path).absoluteFilePath());
    frame.View()->OnStop();
    // Playing has to come to rest before the window and the document go out of scope.
    QTRY_VERIFY_WITH_TIMEOUT(frame.View()->IsIdle(), 10000);
}

void CFileCommandsTest::SaveExportsWhatWasReceived()
{
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    // Only the first byte is set and the rest are 0. It is the 'A' that the exported text must
    // name.
    unsigned char block[RX_BLOCK_BYTES] = {'A'};
    doc.m_Received.AddBlock(block, true, 0, 1797562811);
    doc.m_Received.AddFrame(DecodedFrame('x'), 1797562824);
    const QString path = m_Scratch.filePath(QStringLiteral("pass.txt"));
    // Twice: the second export replaces the first once the operator has agreed.
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        // A new answerer for each run, so its list of titles starts empty and must hold exactly
        // one.
        CModalAnswerer answerer(path, QString());
        ActionOnKey(frame, QKeySequence(Qt::CTRL | Qt::Key_S))->trigger();
        QCOMPARE(answerer.m_FileDialogTitles, QStringList{QStringLiteral("Export Received")});
        const QByteArray text = ReadFile(path);
        QCOMPARE(text, QByteArray::fromStdString(doc.m_Received.Text()));
        QVERIFY2(text.contains("block 'A'  CRC OK") && text.contains("coded frame"),
                 text.constData());
        // Makes the received text differ from the file just written. The second run can then match
        // only if the file was really replaced.
        doc.m_Received.AddBlock(block, false, 0, 1797562840);
    }
}

void CFileCommandsTest::SaveNeverGoesOverARecordingOrALog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // The length is given because the bytes contain zeros: without it the array would end at the
    // first one, after 5 of the 12 bytes.
    QTest::newRow("a recording") << QStringLiteral("pass.wav")
                                 << QByteArray("RIFF\x24\0\0\0WAVE", 12);
    QTest::newRow("a FLAC recording")
        << QStringLiteral("pass.flac") << QByteArray("fLaC\0\0\0\x22", 8);
    // The same bytes as in the first row under a neutral extension, so a check of the name alone
    // would let this one be overwritten.
    QTest::newRow("a recording under another name")
        << QStringLiteral("pass.dat") << QByteArray("RIFF\x24\0\0\0WAVE", 12);
    // The three log rows hold one repeated letter and no RIFF or fLaC tag, so a check for those
    // tags alone would miss them.
    QTest::newRow("the day's block log") << QStringLiteral("T261218.raw") << QByteArray(512, 'A');
    QTest::newRow("the day's bad-CRC log")
        << QStringLiteral("BadCRC261218.raw") << QByteArray(512, 'E');
    QTest::newRow("the day's coded-frame log")
        << QStringLiteral("T261218.coded") << QByteArray(256, 'x');
}

void CFileCommandsTest::SaveNeverGoesOverARecordingOrALog()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_Scratch.filePath(name);
    WriteFile(path, content);
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    unsigned char block[RX_BLOCK_BYTES] = {'E'};
    doc.m_Received.AddBlock(block, true, 0, 1797562811);
    // Even with "replace it?" answered yes, twice over.
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        // Agrees to whatever box comes up, so the refusal cannot be due to the operator's answer.
        CModalAnswerer answerer(path, QString());
        ActionOnKey(frame, QKeySequence(Qt::CTRL | Qt::Key_S))->trigger();
        QCOMPARE(ReadFile(path), content);
        // Only the last box is compared, as a question about replacing the file may come before
        // the refusal.
        QVERIFY2(!answerer.m_BoxTexts.isEmpty() &&
                     answerer.m_BoxTexts.last().startsWith(QStringLiteral("Nothing exported to ")),
                 qPrintable(answerer.m_BoxTexts.join('|')));
    }
    QVERIFY(frame.MessageLog()->Texts().last().contains(QStringLiteral("Nothing exported to ")));
}

void CFileCommandsTest::NewClearsTheSessionOnlyWhenAgreed()
{
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    frame.View()->SetUp();
    auto* pUseCrc = frame.View()->findChild<QCheckBox*>(QStringLiteral("useCrc"));
    // Moves a setting away from its starting value, so that both keeping it and resetting it can
    // be seen.
    pUseCrc->click();
    QCOMPARE(doc.m_bUseCrc, 0);
    unsigned char block[RX_BLOCK_BYTES] = {'A'};
    doc.m_Received.AddBlock(block, true, 0, 1797562811);
    QAction* pNew = ActionOnKey(frame, QKeySequence(Qt::CTRL | Qt::Key_N));
    {
        // Each answerer lives in a block of its own. Were the first still polling at the second
        // trigger, it could press Cancel there.
        CModalAnswerer answerer(QString(), QStringLiteral("Cancel"));
        pNew->trigger();
        QCOMPARE(answerer.m_BoxTexts.size(), 1);
    }
    // After Cancel the setting, its check box and the received block must all be as they were.
    QCOMPARE(doc.m_bUseCrc, 0);
    QVERIFY(!pUseCrc->isChecked());
    QCOMPARE(doc.m_Received.BlockCount(), 1);
    {
        CModalAnswerer answerer(QString(), QStringLiteral("New Session"));
        pNew->trigger();
        QCOMPARE(answerer.m_BoxTexts.size(), 1);
    }
    QCOMPARE(doc.m_bUseCrc, 1);
    QVERIFY(pUseCrc->isChecked());
    QCOMPARE(doc.m_Received.BlockCount(), 0);
    // The window has to show the cleared session too, not only the document.
    QCOMPARE(frame.View()->findChild<QLabel*>(QStringLiteral("blockCounts"))->text(),
             QStringLiteral("0 (0 good, 0 bad)"));
}

QTEST_MAIN(CFileCommandsTest)
#include "FileCommandsTest.moc"
