#include "RecordingConverter.h"

#include "RecordingReader.h"
#include "quadrel.h"

#include <QFile>
#include <QTemporaryDir>

CRecordingConverter::CRecordingConverter() = default;
CRecordingConverter::~CRecordingConverter() = default;

bool CRecordingConverter::MayConvert(int nStartResult)
{
    // The engine's answers for a file that is there but not in its own format.
    return nStartResult == RX_ERR_WAVE_NOT_RIFF || nStartResult == RX_ERR_WAVE_CHUNK ||
           nStartResult == RX_ERR_WAVE_FORMAT || nStartResult == RX_ERR_BAD_FORMAT;
}

bool CRecordingConverter::Convert(const QString& path, QString* pConverted, QString* pError)
{
    // The previous copy goes first: a long recording's copy is not kept twice.
    m_pDir.reset();
    auto pDir = std::make_unique<QTemporaryDir>();
    if (!pDir->isValid())
    {
        *pError =
            QStringLiteral("no temporary folder for its 8 kHz copy: %1").arg(pDir->errorString());
        return false;
    }
    const QString converted = pDir->filePath(QStringLiteral("recording-8k.wav"));
    std::string error;
    if (!ConvertToReceiverWav(QFile::encodeName(path).toStdString(),
                              QFile::encodeName(converted).toStdString(), &error))
    {
        *pError = QString::fromLocal8Bit(error.c_str());
        return false;
    }
    m_pDir = std::move(pDir);
    *pConverted = converted;
    return true;
}
