/*
 * Makes a receiver-format copy of a recording on a worker thread, inside a temporary folder. Start
 * creates the folder as m_pPendingDir and launches ConvertRecording, whose progress and end come
 * back through m_Watcher. OnFinished then either moves the folder to m_pDir and emits Converted,
 * or discards it and emits Cancelled or Failed. The process number in the folder's name lets
 * RemoveLeftCopies find what an ended process left behind.
 */
#include "RecordingConverter.h"

#include "RecordingReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace
{

// "telvane-8k-<pid>-" and QTemporaryDir's random part.
const QString kCopyFolderPrefix = QStringLiteral("telvane-8k-");

QString CopyFolderTemplate()
{
    return QDir(QDir::tempPath())
        .filePath(kCopyFolderPrefix + QString::number(QCoreApplication::applicationPid()) +
                  QStringLiteral("-XXXXXX"));
}

// Runs on the worker: the copy, or the reason it could not be made.
void ConvertRecording(QPromise<QString>& promise, const std::string& input,
                      const std::string& output)
{
    promise.setProgressRange(0, CRecordingConverter::kProgressSteps);
    auto progress = [&promise](uint64_t nRead, uint64_t nFrames)
    {
        // Multiplied before dividing, since 500 / 1000 alone would be 0 in whole numbers. A count
        // past the end, say 1100 of 1000, is held to 1000 and gives exactly kProgressSteps. With
        // an unknown length (0) no progress is set.
        if (nFrames > 0)
            promise.setProgressValue(static_cast<int>(std::min<uint64_t>(nRead, nFrames) *
                                                      CRecordingConverter::kProgressSteps /
                                                      nFrames));
        // Returning false tells the conversion to stop; this is how a cancel reaches the worker.
        return !promise.isCanceled();
    };
    std::string error;
    if (!ConvertToReceiverWav(input, output, &error, {}, progress))
    {
        promise.addResult(QString::fromLocal8Bit(error.c_str()));
        return;
    }
    promise.setProgressValue(CRecordingConverter::kProgressSteps);
    // The result is the reason for a failure, so an empty string means success to OnFinished.
    promise.addResult(QString());
}

} // namespace

CRecordingConverter::CRecordingConverter(QObject* pParent) : QObject(pParent)
{
    m_Pool.setMaxThreadCount(1);
    connect(&m_Watcher, &QFutureWatcher<QString>::progressValueChanged, this,
            &CRecordingConverter::Progress);
    connect(&m_Watcher, &QFutureWatcher<QString>::finished, this, &CRecordingConverter::OnFinished);
}

CRecordingConverter::~CRecordingConverter()
{
    // Order matters: no signal may come from an object being destroyed, the cancel keeps the wait
    // short, and the folder may go only once the worker no longer writes into it.
    m_Watcher.disconnect(this);
    m_Watcher.cancel();
    m_Pool.waitForDone();
    DiscardPending();
}

bool CRecordingConverter::NeedsConversion(const QString& path)
{
    return !IsReceiverWav(QFile::encodeName(path).toStdString());
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone counts as gone;
// a refusal for lack of permission means that it still runs.
int CRecordingConverter::RemoveLeftCopies()
{
    const QDir temp(QDir::tempPath());
    int nRemoved = 0;
    for (const QString& name :
         temp.entryList({kCopyFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoSymLinks))
    {
        bool bOk = false;
        // From "telvane-8k-4321-AbCdEf" this takes "4321"; a name without a number there clears
        // bOk and is skipped.
        const qint64 nPid =
            name.mid(kCopyFolderPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&bOk);
        // Only a process that has gone: one that runs (or is another user's) keeps its copy.
        if (!bOk || nPid <= 0 || nPid == QCoreApplication::applicationPid() ||
            ::kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH)
            continue;
        if (QDir(temp.filePath(name)).removeRecursively())
            ++nRemoved;
    }
    return nRemoved;
}

// False means only that a conversion is already running. A folder that cannot be made still
// returns true and is reported through Failed.
bool CRecordingConverter::Start(const QString& path)
{
    if (IsConverting())
        return false;
    // The previous copy goes first: a long recording's copy is not kept twice. (One that
    // is still being played stays readable to the engine until it closes it.)
    m_pDir.reset();
    m_bCancelled = false;
    m_pPendingDir = std::make_unique<QTemporaryDir>(CopyFolderTemplate());
    if (!m_pPendingDir->isValid())
    {
        const QString reason = QStringLiteral("no temporary folder for its 8 kHz copy: %1")
                                   .arg(m_pPendingDir->errorString());
        m_pPendingDir.reset();
        // Reported as a worker's failure would be: after the caller has returned.
        QMetaObject::invokeMethod(
            this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
        return true;
    }
    m_PendingCopy = m_pPendingDir->filePath(QStringLiteral("recording-8k.wav"));
    emit Progress(0);
    m_Watcher.setFuture(QtConcurrent::run(&m_Pool, &ConvertRecording,
                                          QFile::encodeName(path).toStdString(),
                                          QFile::encodeName(m_PendingCopy).toStdString()));
    return true;
}

void CRecordingConverter::Cancel()
{
    if (!IsConverting())
        return;
    // Kept apart from the future's own state, for a cancel that comes when the worker is done but
    // OnFinished has not run yet.
    m_bCancelled = true;
    m_Watcher.cancel();
}

void CRecordingConverter::OnFinished()
{
    if (!IsConverting())
        return;
    const QFuture<QString> future = m_Watcher.future();
    // A cancelled run may have left no result, and result() below needs one.
    if (m_bCancelled || future.isCanceled() || future.resultCount() == 0)
    {
        DiscardPending();
        emit Cancelled();
        return;
    }
    const QString reason = future.result();
    if (!reason.isEmpty())
    {
        DiscardPending();
        emit Failed(reason);
        return;
    }
    // The copy now outlives the conversion, until the next Start removes it or this object goes.
    m_pDir = std::move(m_pPendingDir);
    // Taken out and cleared before the signal, because a slot may call Start, which sets
    // m_PendingCopy anew.
    const QString copy = m_PendingCopy;
    m_PendingCopy.clear();
    emit Converted(copy);
}

void CRecordingConverter::DiscardPending()
{
    m_pPendingDir.reset(); // removes the folder and the copy in it
    m_PendingCopy.clear();
}
