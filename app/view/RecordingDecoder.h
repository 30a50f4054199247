// A recording run through a decoder of its own as fast as the machine allows, on a worker
// thread, apart from the engine's live receiver: any format the recording reader takes.
// Each completed block and each change of the receiver's state comes back to this
// object's thread in order, with the progress now and then; the run can be cancelled.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>

class CRecordingDecoder : public QObject
{
    Q_OBJECT

public:
    explicit CRecordingDecoder(QObject* pParent = nullptr);
    // Cancels a run and waits for its worker.
    ~CRecordingDecoder() override;

    // Starts decoding path, tuned at first to nHz. False when a run is under way. Ends in
    // exactly one Finished.
    bool Start(const QString& path, int nHz);
    // The run stops at its next pass and ends in Finished with bCancelled set.
    void Cancel();
    bool IsDecoding() const { return m_bRunning; }
    // Waits for the worker to end (its reports still come as events).
    void Wait();
    // The recording's length as its header tells it; 0 when unknown or unreadable.
    static double LengthSeconds(const QString& path);

signals:
    // Seconds of the recording decoded, of nLengthSeconds (0 when it does not say).
    void Progress(double dSeconds, double dLengthSeconds);
    // A block and its verdict, RX_BLOCK_BYTES bytes.
    void Block(const QByteArray& block, bool bCrcOk);
    void StateChanged(int nStatus);
    // The end: the reason in words when the recording could not be read to its end.
    void Finished(bool bCancelled, const QString& error);

private:
    void Run(const QString& path, int nHz);

    QThreadPool m_Pool;
    std::atomic<bool> m_bCancel{false};
    bool m_bRunning = false;
};
