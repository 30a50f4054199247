// The conversion of a recording into the engine's format on a worker thread: its
// progress, its result, and its cancellation, which must stop it and leave no copy.
#include "RecordingConverter.h"
#include "RecordingReader.h"
#include "SoundFileFixture.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"
#include "quadrel.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A 16-bit mono WAV header claiming nDataBytes of samples at nRate.
std::vector<char> WavHeader(int nRate, uint32_t nDataBytes)
{
    std::vector<char> header(44);
    auto put32 = [&](size_t nAt, uint32_t nValue) { std::memcpy(&header[nAt], &nValue, 4); };
    auto put16 = [&](size_t nAt, uint16_t nValue) { std::memcpy(&header[nAt], &nValue, 2); };
    std::memcpy(&header[0], "RIFF", 4);
    put32(4, 36 + nDataBytes);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, static_cast<uint32_t>(nRate));
    put32(28, static_cast<uint32_t>(nRate) * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&header[36], "data", 4);
    put32(40, nDataBytes);
    return header;
}

// Writes all of data; false when the reader has gone (EPIPE).
bool WriteAll(int nFd, const char* pData, size_t nBytes)
{
    while (nBytes > 0)
    {
        const ssize_t nWritten = ::write(nFd, pData, nBytes);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += nWritten;
        nBytes -= static_cast<size_t>(nWritten);
    }
    return true;
}

} // namespace

class CRecordingConverterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ConversionOnTheWorkerReportsProgressToTheEnd();
    void CancelStopsTheConversionAndRemovesTheCopy();
    void RecordingThatCannotBeReadFailsInWords();
    void AConvertedRecordingPlaysUnderItsNameAndPosition();

private:
    QString Path(const char* pszName) const
    {
        return m_Scratch.filePath(QString::fromLatin1(pszName));
    }
    QTemporaryDir m_Scratch;
};

void CRecordingConverterTest::initTestCase()
{
    QVERIFY(m_Scratch.isValid());
    // A write to a FIFO whose reader has gone fails with EPIPE instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
}

void CRecordingConverterTest::cleanup()
{
    fnSetPlaybackPace(1.0);
}

void CRecordingConverterTest::ConversionOnTheWorkerReportsProgressToTheEnd()
{
    // 20 s at 48 kHz stereo: about 470 blocks of progress.
    std::vector<double> frames(2 * 48000 * 20);
    for (size_t n = 0; n < frames.size(); ++n)
        frames[n] = static_cast<double>((n * 7919) % 2000) - 1000.0;
    const std::string error = WriteSoundFile(Path("in.flac").toStdString(), frames, 48000, 2,
                                             SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    QVERIFY2(error.empty(), error.c_str());
    QVERIFY(CRecordingConverter::NeedsConversion(Path("in.flac")));

    auto pConverter = std::make_unique<CRecordingConverter>();
    QSignalSpy progress(pConverter.get(), &CRecordingConverter::Progress);
    QSignalSpy converted(pConverter.get(), &CRecordingConverter::Converted);
    QSignalSpy failed(pConverter.get(), &CRecordingConverter::Failed);
    QVERIFY(pConverter->Start(Path("in.flac")));
    // Start has returned; the result comes through the event loop.
    QVERIFY(pConverter->IsConverting());
    QVERIFY(!pConverter->Start(Path("in.flac")));
    QVERIFY(converted.wait(30000));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!pConverter->IsConverting());

    QVERIFY(progress.count() >= 3);
    int nLast = -1;
    for (const QList<QVariant>& step : progress)
    {
        QVERIFY(step.at(0).toInt() >= nLast);
        nLast = step.at(0).toInt();
    }
    QCOMPARE(progress.first().at(0).toInt(), 0);
    QCOMPARE(nLast, CRecordingConverter::kProgressSteps);

    const QString copy = converted.at(0).at(0).toString();
    QVERIFY(!CRecordingConverter::NeedsConversion(copy));
    const qint64 nFrames = (QFileInfo(copy).size() - 44) / 2;
    QVERIFY2(std::abs(nFrames - 8000 * 20) <= 2, qPrintable(QString::number(nFrames)));

    // The next conversion replaces the copy; the converter's end removes it.
    QVERIFY(pConverter->Start(Path("in.flac")));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(converted.wait(30000));
    const QString second = converted.at(1).at(0).toString();
    QVERIFY(QFile::exists(second));
    pConverter.reset();
    QVERIFY(!QFile::exists(second));
}

void CRecordingConverterTest::CancelStopsTheConversionAndRemovesTheCopy()
{
    // The recording comes through a FIFO, so that the test decides how far the worker
    // can read: 1 MB first, the rest (10 MB) only after the cancel.
    const QString fifo = Path("recording.fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    constexpr uint32_t kFirstBytes = 1 << 20;
    constexpr uint32_t kRestBytes = 10 << 20;
    std::promise<void> firstTaken, goOn;
    std::future<void> bFirstTaken = firstTaken.get_future();
    std::shared_future<void> bGoOn = goOn.get_future().share();
    std::promise<bool> readerGone;
    std::future<bool> bReaderGone = readerGone.get_future();
    std::thread writer(
        [&, path = QFile::encodeName(fifo).toStdString()]() mutable
        {
            const int nFd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            const std::vector<char> header = WavHeader(48000, kFirstBytes + kRestBytes);
            const std::vector<char> samples(kFirstBytes + kRestBytes, 1);
            // A FIFO holds 64 kB: once the first 1 MB is written, the worker has read
            // all but that much of it.
            const bool bFirst = nFd >= 0 && WriteAll(nFd, header.data(), header.size()) &&
                                WriteAll(nFd, samples.data(), kFirstBytes);
            firstTaken.set_value();
            bGoOn.wait();
            const bool bRest = bFirst && WriteAll(nFd, samples.data() + kFirstBytes, kRestBytes);
            readerGone.set_value(bFirst && !bRest);
            if (nFd >= 0)
                ::close(nFd);
        });

    CRecordingConverter converter;
    QSignalSpy cancelled(&converter, &CRecordingConverter::Cancelled);
    QSignalSpy converted(&converter, &CRecordingConverter::Converted);
    QVERIFY(converter.Start(fifo));
    const QString copy = converter.PendingCopy();
    QVERIFY(!copy.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
        bFirstTaken.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
    QVERIFY(converter.IsConverting());
    converter.Cancel();
    goOn.set_value();

    QVERIFY(cancelled.wait(20000));
    QCOMPARE(converted.count(), 0);
    QVERIFY(!converter.IsConverting());
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!QDir(QFileInfo(copy).path()).exists());
    // The worker stopped reading: the rest of the recording found no reader.
    QVERIFY(bReaderGone.get());
    writer.join();
}

void CRecordingConverterTest::RecordingThatCannotBeReadFailsInWords()
{
    CRecordingConverter converter;
    QSignalSpy failed(&converter, &CRecordingConverter::Failed);
    QVERIFY(converter.Start(Path("missing.flac")));
    QVERIFY(failed.wait(10000));
    const QString reason = failed.at(0).at(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("missing.flac")), qPrintable(reason));
    QVERIFY(!converter.IsConverting());
}

void CRecordingConverterTest::AConvertedRecordingPlaysUnderItsNameAndPosition()
{
    // 3 s at 48 kHz: converted, then played under the name the operator chose.
    std::vector<double> frames(48000 * 3);
    for (size_t n = 0; n < frames.size(); ++n)
        frames[n] = static_cast<double>((n * 7919) % 2000) - 1000.0;
    const QString path = Path("pass48k.wav");
    const std::string error =
        WriteSoundFile(path.toStdString(), frames, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QVERIFY2(error.empty(), error.c_str());
    QVERIFY(CRecordingConverter::NeedsConversion(path));

    CTelvaneDoc doc;
    CTelvaneView view(&doc);
    view.SetUp();
    QStringList activities;
    QStringList messages;
    connect(&view, &CTelvaneView::ActivityChanged, this,
            [&](const QString& text) { activities.append(text); });
    connect(&view, &CTelvaneView::StatusMessage, this,
            [&](const QString& text) { messages.append(text); });
    QSignalSpy started(&view, &CTelvaneView::RecordingStarted);
    // As fast as the view reads the spectra: every pass still moves the position on.
    QCOMPARE(fnSetPlaybackPace(0.0), 0.0);
    view.PlayRecording(path);
    QVERIFY(started.wait(30000));
    QCOMPARE(started.first().at(0).toBool(), true);
    QVERIFY2(messages.contains(QStringLiteral("Playing %1").arg(path)),
             qPrintable(messages.join('|')));
    // The position moves on under the recording's own name.
    QTRY_VERIFY_WITH_TIMEOUT(
        activities.contains(QStringLiteral("Playing pass48k.wav  0:01 / 0:03")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(doc.m_StateText,
                              std::string(CTelvaneView::StateTextOf(RXS_END_OF_DATA)), 10000);
    QVERIFY2(messages.contains(QStringLiteral("End of recording %1").arg(path)),
             qPrintable(messages.join('|')));
}

int RunRecordingConverterTest(int argc, char** argv)
{
    CRecordingConverterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecordingConverterTest.moc"
