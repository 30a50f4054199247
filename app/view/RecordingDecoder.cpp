/*
 * Decodes a recording on a pool thread and hands what the decoder finds to its receivers as
 * signals. Start launches Run, which reads the file pass by pass through a reader and a decoder of
 * its own, then flushes the decoder, sends the warnings and ends with Finished. The two sides
 * share an atomic cancel flag, which Run looks at between passes, and a running flag that is
 * written on the object's own thread.
 */
#include "RecordingDecoder.h"

#include "BeaconFormat.h"
#include "RecordingReader.h"
#include "quadrel.h"

#include <QFile>

#include <memory>
#include <string>

namespace
{

// Progress goes out once per this many passes (about 10 s of audio), not per pass.
constexpr int kPassesPerProgress = 40;

} // namespace

CRecordingDecoder::CRecordingDecoder(QObject* pParent) : QObject(pParent)
{
    m_Pool.setMaxThreadCount(1);
}

CRecordingDecoder::~CRecordingDecoder()
{
    // The worker uses this object, so it must have ended before the members go; setting the flag
    // first keeps the wait short.
    m_bCancel = true;
    m_Pool.waitForDone();
}

bool CRecordingDecoder::Start(const QString& path, const SDecodeSettings& settings)
{
    if (m_bRunning)
        return false;
    m_bRunning = true;
    // Cleared before the worker is queued, or a cancel left from the previous run would end this
    // one at once.
    m_bCancel = false;
    m_Pool.start([this, path, settings] { Run(path, settings); });
    return true;
}

double CRecordingDecoder::LengthSeconds(const QString& path)
{
    CRecordingReader reader;
    std::string error;
    // A rate of 0 or less leaves before the division; 441000 frames at 44100 give 10.0 s.
    if (!reader.Open(QFile::encodeName(path).toStdString(), SRecordingOptions{}, &error) ||
        reader.SourceRate() <= 0)
        return 0.0;
    return static_cast<double>(reader.SourceFrames()) / reader.SourceRate();
}

void CRecordingDecoder::Cancel()
{
    m_bCancel = true;
}

void CRecordingDecoder::Wait()
{
    m_Pool.waitForDone();
}

void CRecordingDecoder::EmitReports(HDECODER hDecoder)
{
    RX_REPORT report;
    report.nSize = sizeof(report);
    for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
        emit Report(report);
}

// On the worker: the signals queue their reports to the receivers' thread.
void CRecordingDecoder::Run(const QString& path, const SDecodeSettings& settings)
{
    const auto finish = [this](bool bCancelled, const QString& error)
    {
        // Posted ahead of the signal, so a receiver on this object's thread finds IsDecoding false
        // in its Finished handler and can start the next run.
        QMetaObject::invokeMethod(
            this, [this] { m_bRunning = false; }, Qt::QueuedConnection);
        emit Finished(bCancelled, error);
    };
    CRecordingReader reader;
    std::string error;
    if (!reader.Open(QFile::encodeName(path).toStdString(), SRecordingOptions{}, &error))
    {
        finish(false, QString::fromStdString(error));
        return;
    }
    const double dLength = reader.SourceRate() > 0
                               ? static_cast<double>(reader.SourceFrames()) / reader.SourceRate()
                               : 0.0;
    HDECODER hDecoder = fnCreateDecoder(settings.nHz);
    if (!hDecoder)
    {
        finish(false, QStringLiteral("out of memory"));
        return;
    }
    if (settings.nHz <= 0)
        fnSetDecoderFrequency(hDecoder, 0);
    fnSetDecoderDetector(hDecoder, settings.nDetector);
    fnSetDecoderRepairLevel(hDecoder, settings.nRepairLevel);
    auto pSamples = std::make_unique<double[]>(RX_PASS_SAMPLES);
    long long nPasses = 0;
    int nLastState = -1;
    long nRead = 0;
    RX_DECODER_TRACK track;
    track.nSize = sizeof(track);
    double dLastSecond = 0.0;
    // Read gives 0 at the end and less than 0 on an error. A cancel seen first skips the read, so
    // nRead then keeps its last positive value.
    while (!m_bCancel && (nRead = reader.Read(pSamples.get(), RX_PASS_SAMPLES, &error)) > 0)
    {
        // The decoder takes whole passes: a short last read is filled up with silence, and nPasses
        // still counts it as a full one.
        std::fill(pSamples.get() + nRead, pSamples.get() + RX_PASS_SAMPLES, 0.0);
        const int nState = fnDecodePass(hDecoder, pSamples.get(), nullptr);
        ++nPasses;
        EmitReports(hDecoder);
        if (nState != nLastState)
        {
            nLastState = nState;
            emit StateChanged(nState);
        }
        if (fnGetDecoderTrack(hDecoder, &track) == 1 && track.track.dSeconds > dLastSecond)
        {
            dLastSecond = track.track.dSeconds;
            emit Second(track.track);
        }
        if (nPasses % kPassesPerProgress == 0)
            emit Progress(static_cast<double>(nPasses) * RX_PASS_SAMPLES /
                              BeaconFormat::kSampleRate,
                          dLength);
    }
    // What the receiver found late by looking back, and the coded frame that ends with the
    // recording: a cancelled run wants none of it.
    while (!m_bCancel && fnFlushDecoder(hDecoder) > 0)
        EmitReports(hDecoder);
    fnDestroyDecoder(hDecoder);
    const double dDone = static_cast<double>(nPasses) * RX_PASS_SAMPLES / BeaconFormat::kSampleRate;
    // At the end of a whole run the position is the recording's end, not the padded pass's.
    emit Progress(m_bCancel || nRead < 0 || dLength <= 0.0 ? dDone : dLength, dLength);
    if (reader.HadEmptyDataSize())
        emit Warning(QStringLiteral("its data chunk gives a size of 0, as a recorder that "
                                    "stopped without finishing the file leaves; decoded to the "
                                    "end of the file"));
    // Told after a run that reached the end, as a cancelled or failed one has not seen how much is
    // missing.
    if (!m_bCancel && nRead == 0 && reader.MissingFrames() > 0)
        emit Warning(QStringLiteral("it ends %1 samples short of what its data chunk claims; "
                                    "decoded what is there")
                         .arg(reader.MissingFrames()));
    if (reader.EndedEarly())
        emit Warning(QStringLiteral("it stops before its end (%1); decoded what is there")
                         .arg(QString::fromStdString(reader.EndedEarlyWhy())));
    if (nRead < 0)
        finish(false, QString::fromStdString(error));
    else
        finish(m_bCancel.load(), QString());
}
