// The receiver's switches, log folder and tuning kept across a restart: a frame set up
// one way writes its settings at close, and the next frame on a new document comes up
// the same way, check boxes included.
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "quadrel.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class CReceiverSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void SwitchesFolderAndTuningAreKeptAcrossARestart_data();
    void SwitchesFolderAndTuningAreKeptAcrossARestart();

private:
    QTemporaryDir m_Scratch;
};

void CReceiverSettingsTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
}

void CReceiverSettingsTest::SwitchesFolderAndTuningAreKeptAcrossARestart_data()
{
    QTest::addColumn<int>("flipped"); // bit n flips switch n from its new-document value
    QTest::addColumn<int>("tuningHz");
    QTest::newRow("CRC off") << 1 << 1200;
    QTest::newRow("A-blocks off, logging on") << (2 | 8) << 2100;
    QTest::newRow("all four flipped") << 15 << 900;
    QTest::newRow("none flipped") << 0 << 1700;
}

void CReceiverSettingsTest::SwitchesFolderAndTuningAreKeptAcrossARestart()
{
    QFETCH(int, flipped);
    QFETCH(int, tuningHz);
    const char* const boxes[] = {"useCrc", "useABlocks", "useEBlocks", "logToFile"};
    const QString folder = QDir(m_Scratch.path()).filePath(QStringLiteral("logs-%1").arg(flipped));
    QVERIFY(QDir().mkpath(folder));

    int expected[4] = {};
    {
        CTelvaneDoc doc;
        doc.OnNewDocument();
        CMainFrame frame(&doc);
        frame.View()->SetUp();
        QVERIFY(frame.View()->SetLogFolder(folder));
        // Back to the new-document values first: the previous row's settings were read.
        const int defaults[4] = {1, 1, 1, 0};
        int* switches[] = {&doc.m_bUseCrc, &doc.m_bUseABlocks, &doc.m_bUseEBlocks,
                           &doc.m_bLogToFile};
        for (int n = 0; n < 4; ++n)
        {
            auto* pBox = frame.View()->findChild<QCheckBox*>(QString::fromLatin1(boxes[n]));
            QVERIFY(pBox != nullptr);
            if (*switches[n] != defaults[n])
                pBox->click();
            if (flipped & (1 << n))
                pBox->click();
            expected[n] = defaults[n] ^ ((flipped >> n) & 1);
            QCOMPARE(*switches[n], expected[n]);
        }
        frame.View()->SetTuning(tuningHz);
        QVERIFY(QDir::setCurrent(m_Scratch.path())); // not where the next frame must go
        QVERIFY(frame.View()->SetLogFolder(folder));
        frame.show();
        QVERIFY(frame.close()); // writes the settings
    }
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    fnSetRXFrequency(1600);

    CTelvaneDoc doc;
    doc.OnNewDocument();
    CMainFrame frame(&doc);
    frame.View()->SetUp();
    const int restored[4] = {doc.m_bUseCrc, doc.m_bUseABlocks, doc.m_bUseEBlocks, doc.m_bLogToFile};
    for (int n = 0; n < 4; ++n)
    {
        QCOMPARE(restored[n], expected[n]);
        QCOMPARE(frame.View()->findChild<QCheckBox*>(QString::fromLatin1(boxes[n]))->isChecked(),
                 expected[n] != 0);
    }
    QCOMPARE(QDir(CTelvaneView::LogFolder()), QDir(folder));
    QCOMPARE(frame.View()->Tuning(), tuningHz);
    QCOMPARE(fnGetRXFrequency(), tuningHz);
}

QTEST_MAIN(CReceiverSettingsTest)
#include "ReceiverSettingsTest.moc"
