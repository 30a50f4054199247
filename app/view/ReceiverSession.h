// Everything the window asks of the receiver and hears from it, in one object: starting on
// the sound card, playing and decoding recordings, stopping, the switches, and the
// receiver's reports. The widgets use nothing else to reach the receiver, so a test can
// hand the window a session of its own that answers at once instead of an engine that
// plays recordings in real time.
//
// Starts and stops return at once and answer later on the session's thread; an answer
// never reaches a session that has gone. Reports arrive in the order the receiver made
// them, as Report signals, and are read with the Read functions while they are handled.
#pragma once

#include "quadrel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class CReceiverSession : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(int nResult)>;

    using QObject::QObject;
    ~CReceiverSession() override = default;

    // The sound card's start before the window shows: waits for the answer (a receiver
    // status, or an error status when it did not start).
    virtual int StartSoundCardNow() = 0;
    // Starts on the sound card; bStopFirst ends a recording that plays first, since a
    // start while a run goes on only redirects it. answer gets the start's status.
    virtual void StartSoundCard(bool bStopFirst, Answer answer) = 0;
    // Stops whatever runs and plays file, an 8 kHz mono 16-bit WAV, at the pace of its
    // audio. answer gets the start's status or the reason's code (RX_ERR_...).
    virtual void Play(const QString& file, Answer answer) = 0;
    // Stops whatever runs; answer comes once the receiver has stopped and every report
    // from before the stop has arrived.
    virtual void Stop(Answer answer = {}) = 0;
    // A start, play or stop asked for has not answered yet.
    virtual bool IsBusy() const = 0;
    // Waits until every start, play and stop asked for has run (their answers come later).
    virtual void WaitForIdle() = 0;
    // Stops the receiver before the window goes, whatever is asked meanwhile.
    virtual void StopNow() = 0;

    // A recording decoded apart from the live receiver, as fast as the machine allows,
    // tuned at first to nHz, with the detector and repair level last set: its blocks,
    // coded frames, seconds, states, warnings, progress and end come as the Decode...
    // signals. False when a decoding runs.
    virtual bool StartDecoding(const QString& path, int nHz) = 0;
    virtual void CancelDecoding() = 0;
    virtual bool IsDecoding() const = 0;
    // Waits for a decoding's worker to end (for the window's end).
    virtual void WaitForDecoding() = 0;

    // What the receiver hears, written from its next start to that run's end into path, a
    // mono 16-bit WAV file at 8000 samples/s created now; an empty path ends a recording.
    // False, with the reason in *pError, when the file cannot be created.
    virtual bool RecordInput(const QString& path, QString* pError) = 0;

    // The switches. SetTuning returns the frequency the receiver took (clamped).
    virtual int SetTuning(int nHz) = 0;
    virtual void SetRepairLevel(int nLevel) = 0;
    virtual void SetDetector(int nDetector) = 0;
    // How the spectrum's display values are scaled (averaging, full scale, reference).
    virtual void SetSpectrumScale(int nAverage, double dFullScale, int nReferenceDb) = 0;

    // The reports' contents, read while a report is handled.
    virtual int Tuning() = 0;
    // Bins 0..nLastBin into pValues; returns the overload flag. Reading the spectrum lets
    // the receiver feed its carrier search the next one.
    virtual int ReadSpectrum(int* pValues, int nLastBin) = 0;
    virtual void ReadVectors(int* pVectors) = 0;
    // The oldest block not read yet: RX_BLOCK_BYTES into pBlock; returns 1 for a good CRC;
    // *pnRepairedBits the bit decisions flipped for it to pass.
    virtual int ReadBlock(unsigned char* pBlock, int* pnRepairedBits) = 0;
    // As fnGetCodedFrame: 1 decoded, 0 not, -1 none found yet.
    virtual int ReadCodedFrame(RX_CODED_FRAME* pFrame) = 0;
    // The beacon's last measured second; false before the first of a reception.
    virtual bool ReadTrack(RX_BEACON_TRACK* pTrack) = 0;
    // The receiver's two debug values: returns the integer, *pdValue the other.
    virtual int ReadDebug(double* pdValue) = 0;
    // The receiver's text for its last error, empty when it has none.
    virtual QString ErrorText() = 0;

signals:
    // A report: WM_RX_UPDATE, WM_RX_STATUS, WM_RX_BLOCK or WM_RX_CODED_FRAME and its wParam.
    void Report(unsigned int nMessage, WPARAM wParam);
    // Starts, plays or stops are (or are no longer) waiting for their answers.
    void BusyChanged(bool bBusy);

    // Seconds of the decoded recording done, of dLengthSeconds (0 when it does not say).
    void DecodeProgress(double dSeconds, double dLengthSeconds);
    // A decoded block or coded frame.
    void DecodedReport(const RX_REPORT& report);
    // A new second of the beacon's measure in the decoded recording, timed from its start.
    void DecodedSecond(const RX_BEACON_TRACK& track);
    // Something about the decoded recording the operator should know, before the end.
    void DecodeWarning(const QString& text);
    void DecodeStateChanged(int nStatus);
    // The decoding's end: the reason in words when the recording could not be read.
    void DecodeFinished(bool bCancelled, const QString& error);
};
