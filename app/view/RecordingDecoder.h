// A recording run through a decoder of its own as fast as the machine allows, on a worker
// thread, apart from the engine's live receiver: any format the recording reader takes,
// with the detector and the repair the live receiver has. Each block and coded frame, each
// new second of the beacon's measure and each change of the receiver's state comes back to
// this object's thread in order, with the progress now and then; the run can be cancelled.
#pragma once

#include "quadrel.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>

// How a recording is decoded: where the search starts and what the live receiver's
// switches say.
struct SDecodeSettings
{
    int nHz = 0; // 0 or less: the whole band
    int nDetector = RX_DETECTOR_DIFFERENTIAL;
    int nRepairLevel = 0;
};

class CRecordingDecoder : public QObject
{
    Q_OBJECT

public:
    explicit CRecordingDecoder(QObject* pParent = nullptr);
    // Cancels a run and waits for its worker.
    ~CRecordingDecoder() override;

    // Starts decoding path. False when a run is under way. Ends in exactly one Finished.
    bool Start(const QString& path, const SDecodeSettings& settings);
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
    // A block or a coded frame, in the order the decoder found them.
    void Report(const RX_REPORT& report);
    // A new second of the beacon's measure, timed from the recording's start.
    void Second(const RX_BEACON_TRACK& track);
    void StateChanged(int nStatus);
    // Something about the input the operator should know (a recording cut short), before
    // Finished.
    void Warning(const QString& text);
    // The end: the reason in words when the recording could not be read to its end.
    void Finished(bool bCancelled, const QString& error);

private:
    void Run(const QString& path, const SDecodeSettings& settings);
    // The reports of the decoder's last pass or flush.
    void EmitReports(HDECODER hDecoder);

    QThreadPool m_Pool;
    std::atomic<bool> m_bCancel{false};
    bool m_bRunning = false;
};
