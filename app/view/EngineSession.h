// The receiver session on the engine (libquadrel.so through include/): starts, plays and
// stops run one at a time on a thread of their own so that the event loop goes on while
// the engine waits; its reports come through the message window's notifier into the event
// loop; recordings are decoded on a decoder of their own.
#pragma once

#include "EngineCalls.h"
#include "EngineMessages.h"
#include "ReceiverSession.h"
#include "RecordingDecoder.h"

class CEngineSession : public CReceiverSession
{
    Q_OBJECT

public:
    explicit CEngineSession(QObject* pParent = nullptr);
    // Cancels a decoding and waits for the engine calls under way (not for a stop).
    ~CEngineSession() override;

    int StartSoundCardNow() override;
    void StartSoundCard(bool bStopFirst, Answer answer) override;
    void Play(const QString& file, Answer answer) override;
    void Stop(Answer answer = {}) override;
    bool IsBusy() const override { return m_Calls.IsBusy(); }
    void WaitForIdle() override { m_Calls.WaitForIdle(); }
    void StopNow() override;

    bool StartDecoding(const QString& path, int nHz) override;
    void CancelDecoding() override { m_Decoder.Cancel(); }
    bool IsDecoding() const override { return m_Decoder.IsDecoding(); }
    void WaitForDecoding() override { m_Decoder.Wait(); }

    bool RecordInput(const QString& path, QString* pError) override;

    int SetTuning(int nHz) override;
    void SetRepairLevel(int nLevel) override;
    void SetDetector(int nDetector) override;
    void SetSpectrumScale(int nAverage, double dFullScale, int nReferenceDb) override;

    int Tuning() override;
    int ReadSpectrum(int* pValues, int nLastBin) override;
    void ReadVectors(int* pVectors) override;
    int ReadBlock(unsigned char* pBlock, int* pnRepairedBits) override;
    int ReadCodedFrame(RX_CODED_FRAME* pFrame) override;
    bool ReadTrack(RX_BEACON_TRACK* pTrack) override;
    int ReadDebug(double* pdValue) override;
    QString ErrorText() override;

    // The message window the engine posts to (tests post to it as the engine does).
    HWND Handle() const { return m_Messages.Handle(); }
    // The queue of waiting engine calls (tests hold it up as a slow stop would).
    CEngineCalls& Calls() { return m_Calls; }

private:
    CEngineCalls m_Calls;
    CRecordingDecoder m_Decoder;
    CEngineMessages m_Messages;
    // The switches as the live receiver has them, for the decodings too.
    int m_nDetector = RX_DETECTOR_DIFFERENTIAL;
    int m_nRepairLevel = 0;
};
