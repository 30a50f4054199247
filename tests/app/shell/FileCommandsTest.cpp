// The document commands on keys: Ctrl+S writes the (empty) document file, files enter the
// recent-file list of ten, and Ctrl+N brings back the new-document switches.
#include "AlsaFifoDevice.h"
#include "MainFrame.h"
#include "PrivateUserDirs.h"
#include "RecentFiles.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class CFileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void RecentFilesKeepTheTenNewest();
    void SaveWritesAnEmptyFileAndRemembersIt();
    void NewBringsBackTheNewDocumentSwitches();

private:
    QTemporaryDir m_Scratch;
};

void CFileCommandsTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    QVERIFY(QDir::setCurrent(m_Scratch.path()));
    QVERIFY(UsePrivateUserDirs(m_Scratch.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
}

void CFileCommandsTest::RecentFilesKeepTheTenNewest()
{
    QSettings().remove(QStringLiteral("Recent File List"));
    const auto name = [this](int n) { return m_Scratch.filePath(QStringLiteral("doc%1").arg(n)); };
    for (int n = 1; n <= 12; ++n)
        RecentFiles::Add(name(n));
    RecentFiles::Add(name(5)); // already listed: moves to the front
    const QStringList expected = {name(5), name(12), name(11), name(10), name(9),
                                  name(8), name(7),  name(6),  name(4),  name(3)};
    QCOMPARE(RecentFiles::Read(), expected);
    QCOMPARE(QSettings().value(QStringLiteral("Recent File List/File1")).toString(), name(5));
    QVERIFY(!QSettings().contains(QStringLiteral("Recent File List/File11")));
}

void CFileCommandsTest::SaveWritesAnEmptyFileAndRemembersIt()
{
    const QString path = m_Scratch.filePath(QStringLiteral("session.tlv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("left over");
    }
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    frame.SetDocumentPath(path);
    QVERIFY(frame.OnFileSave());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(RecentFiles::Read().value(0), QFileInfo(path).absoluteFilePath());

    frame.SetDocumentPath(m_Scratch.filePath(QStringLiteral("no/such/dir/x")));
    QTimer::singleShot(300,
                       []
                       {
                           if (QWidget* pBox = QApplication::activeModalWidget())
                               pBox->close();
                       });
    QVERIFY(!frame.OnFileSave());
}

void CFileCommandsTest::NewBringsBackTheNewDocumentSwitches()
{
    CAlsaFifoDevice capture;
    QVERIFY(capture.IsReady());
    QVERIFY(capture.WriteSamples(std::vector<int16_t>(16 * 2048, 0)));
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    QVERIFY(!CTelvaneView::StartFailed(frame.View()->OnInitialUpdate()));
    auto* pUseCrc = frame.View()->findChild<QCheckBox*>(QStringLiteral("useCrc"));
    pUseCrc->click();
    QCOMPARE(doc.m_bUseCrc, 0);
    frame.OnFileNew();
    QCOMPARE(doc.m_bUseCrc, 1);
    QVERIFY(pUseCrc->isChecked());
    QVERIFY(frame.DocumentPath().isEmpty());
}

QTEST_MAIN(CFileCommandsTest)
#include "FileCommandsTest.moc"
