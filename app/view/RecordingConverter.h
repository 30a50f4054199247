// Recordings as operators have them (another rate, stereo, 24-bit or float samples, FLAC,
// Ogg) reach the engine, whose WAV source takes only 8 kHz mono 16-bit PCM, as a
// temporary 8 kHz copy that lives until the next conversion or the converter's end. The
// conversion runs on a worker thread of its own, reporting its progress, and can be
// cancelled. Each copy's folder in the temporary folder names the process that made it, so
// that the copies of a window that was killed can be told and removed later.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

class QTemporaryDir;

class CRecordingConverter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kProgressSteps = 1000;

    explicit CRecordingConverter(QObject* pParent = nullptr);
    // Stops a conversion that runs and removes its copy.
    ~CRecordingConverter() override;

    // True when path is something other than the engine's own format (or cannot be told
    // apart from it by its header), so that it must be converted to be played.
    static bool NeedsConversion(const QString& path);

    // Removes the copies' folders of processes that have ended; how many went.
    static int RemoveLeftCopies();

    // Starts writing path as an 8 kHz mono 16-bit WAV into a new temporary folder; the
    // previous copy goes first. Ends in exactly one of Converted, Failed and Cancelled.
    // False when a conversion runs already.
    bool Start(const QString& path);
    // Stops the running conversion: its copy is removed and it ends in Cancelled, even
    // when its worker has just finished.
    void Cancel();
    bool IsConverting() const { return m_pPendingDir != nullptr; }
    // Where the running conversion writes (empty when none runs).
    QString PendingCopy() const { return m_PendingCopy; }

signals:
    // nStep of kProgressSteps; it stays at 0 when the recording does not say its length.
    void Progress(int nStep);
    void Converted(const QString& copy);
    // The reason in words, the file named.
    void Failed(const QString& reason);
    void Cancelled();

private:
    void OnFinished();
    void DiscardPending();

    QThreadPool m_Pool;                // the conversion's worker
    QFutureWatcher<QString> m_Watcher; // the result: the reason of a failure, empty when converted
    std::unique_ptr<QTemporaryDir> m_pDir;        // the last finished copy's folder
    std::unique_ptr<QTemporaryDir> m_pPendingDir; // the running conversion's folder
    QString m_PendingCopy;
    bool m_bCancelled = false;
};
