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
    m_bCancel = true;
    m_Pool.waitForDone();
}

bool CRecordingDecoder::Start(const QString& path, int nHz)
{
    if (m_bRunning)
        return false;
    m_bRunning = true;
    m_bCancel = false;
    m_Pool.start([this, path, nHz] { Run(path, nHz); });
    return true;
}

double CRecordingDecoder::LengthSeconds(const QString& path)
{
    CRecordingReader reader;
    std::string error;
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

// On the worker: the signals queue their reports to the receivers' thread.
void CRecordingDecoder::Run(const QString& path, int nHz)
{
    const auto finish = [this](bool bCancelled, const QString& error)
    {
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
    HDECODER hDecoder = fnCreateDecoder(nHz);
    if (!hDecoder)
    {
        finish(false, QStringLiteral("out of memory"));
        return;
    }
    auto pSamples = std::make_unique<double[]>(RX_PASS_SAMPLES);
    long long nPasses = 0;
    int nLastState = -1;
    long nRead = 0;
    while (!m_bCancel && (nRead = reader.Read(pSamples.get(), RX_PASS_SAMPLES, &error)) > 0)
    {
        std::fill(pSamples.get() + nRead, pSamples.get() + RX_PASS_SAMPLES, 0.0);
        int nBlocks = 0;
        const int nState = fnDecodePass(hDecoder, pSamples.get(), &nBlocks);
        ++nPasses;
        if (nBlocks > 0)
        {
            QByteArray block(RX_BLOCK_BYTES, '\0');
            const int nOk =
                fnGetDecodedBlock(hDecoder, reinterpret_cast<unsigned char*>(block.data()));
            emit Block(block, nOk == 1);
        }
        if (nState != nLastState)
        {
            nLastState = nState;
            emit StateChanged(nState);
        }
        if (nPasses % kPassesPerProgress == 0)
            emit Progress(static_cast<double>(nPasses) * RX_PASS_SAMPLES /
                              BeaconFormat::kSampleRate,
                          dLength);
    }
    fnDestroyDecoder(hDecoder);
    const double dDone = static_cast<double>(nPasses) * RX_PASS_SAMPLES / BeaconFormat::kSampleRate;
    // At the end of a whole run the position is the recording's end, not the padded pass's.
    emit Progress(m_bCancel || nRead < 0 || dLength <= 0.0 ? dDone : dLength, dLength);
    if (nRead < 0)
        finish(false, QString::fromStdString(error));
    else
        finish(m_bCancel.load(), QString());
}
