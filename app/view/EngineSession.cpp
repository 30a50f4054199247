/*
 * Forwards requests to the engine's fn functions by two routes. Starts, plays and stops are queued
 * on m_Calls and answer later, while the switches and the reads call the engine directly on the
 * caller's thread. Reports come back through m_Messages as Report signals, and the signals of
 * m_Decoder and m_Calls are passed on unchanged. The detector and repair level are kept here as
 * well, so that a decoding starts with the same ones.
 */
#include "EngineSession.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace
{

constexpr int kDefaultSoundDevice = -1;

} // namespace

CEngineSession::CEngineSession(QObject* pParent)
    : CReceiverSession(pParent), m_Messages(this, [this](unsigned int nMessage, WPARAM wParam)
                                            { emit Report(nMessage, wParam); })
{
    connect(&m_Calls, &CEngineCalls::BusyChanged, this, &CReceiverSession::BusyChanged);
    connect(&m_Decoder, &CRecordingDecoder::Progress, this, &CReceiverSession::DecodeProgress);
    connect(&m_Decoder, &CRecordingDecoder::Report, this, &CReceiverSession::DecodedReport);
    connect(&m_Decoder, &CRecordingDecoder::Second, this, &CReceiverSession::DecodedSecond);
    connect(&m_Decoder, &CRecordingDecoder::Warning, this, &CReceiverSession::DecodeWarning);
    connect(&m_Decoder, &CRecordingDecoder::StateChanged, this,
            &CReceiverSession::DecodeStateChanged);
    connect(&m_Decoder, &CRecordingDecoder::Finished, this, &CReceiverSession::DecodeFinished);
}

CEngineSession::~CEngineSession()
{
    // Disconnected first, so that nothing the cancelled decoding still emits goes out from a
    // session being destroyed.
    m_Decoder.disconnect(this);
    m_Decoder.Cancel();
    m_Decoder.Wait();
    // Members are destroyed in reverse order, m_Messages before m_Calls: a queued start that holds
    // the window's handle must have run while that window is still registered.
    m_Calls.WaitForIdle();
}

int CEngineSession::StartSoundCardNow()
{
    const HWND hWnd = Handle();
    return m_Calls.RunHere([hWnd] { return fnStartSoundReceive(hWnd, kDefaultSoundDevice); });
}

void CEngineSession::StartSoundCard(bool bStopFirst, Answer answer)
{
    // The handle is copied into the call, which runs on the pool's thread and so never touches the
    // session itself.
    const HWND hWnd = Handle();
    m_Calls.Queue(
        [hWnd, bStopFirst]
        {
            // Stop and start share one queued call, so no other queued call can come between them.
            if (bStopFirst)
                fnStopReceive();
            return fnStartSoundReceive(hWnd, kDefaultSoundDevice);
        },
        std::move(answer));
}

void CEngineSession::Play(const QString& file, Answer answer)
{
    const HWND hWnd = Handle();
    // Captured by value: the call may run long after this function returns, and constData() must
    // still point to living bytes then.
    const QByteArray name = QFile::encodeName(file);
    m_Calls.Queue(
        [hWnd, name]
        {
            fnStopReceive();
            return fnStartWaveReceive(hWnd, name.constData());
        },
        std::move(answer));
}

void CEngineSession::Stop(Answer answer)
{
    m_Calls.Queue(
        []
        {
            // The answer to a stop is 0 whatever the engine did.
            fnStopReceive();
            return 0;
        },
        std::move(answer));
}

void CEngineSession::StopNow()
{
    // No start or stop may run beside the last stop.
    m_Calls.WaitForIdle();
    fnStopReceive();
}

bool CEngineSession::StartDecoding(const QString& path, int nHz)
{
    SDecodeSettings settings;
    settings.nHz = nHz;
    settings.nDetector = m_nDetector;
    settings.nRepairLevel = m_nRepairLevel;
    return m_Decoder.Start(path, settings);
}

bool CEngineSession::RecordInput(const QString& path, QString* pError)
{
    if (path.isEmpty())
        return fnSetInputRecording(nullptr) == 0;
    // A result other than 0 is taken to leave its reason in errno. pError is written without a
    // check, so it must not be null.
    if (fnSetInputRecording(QFile::encodeName(path).constData()) == 0)
        return true;
    *pError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

int CEngineSession::SetTuning(int nHz)
{
    return fnSetRXFrequency(nHz);
}

void CEngineSession::SetRepairLevel(int nLevel)
{
    // Keeps the level the engine returns, not the one asked for, since StartDecoding hands it on.
    m_nRepairLevel = fnSetRepairLevel(nLevel);
}

void CEngineSession::SetDetector(int nDetector)
{
    m_nDetector = fnSetDetector(nDetector);
}

void CEngineSession::SetSpectrumScale(int nAverage, double dFullScale, int nReferenceDb)
{
    fnSetFFTParams(nAverage, dFullScale, nReferenceDb);
}

int CEngineSession::Tuning()
{
    return fnGetRXFrequency();
}

int CEngineSession::ReadSpectrum(int* pValues, int nLastBin)
{
    return fnGetFFTData(pValues, 0, nLastBin);
}

void CEngineSession::ReadVectors(int* pVectors)
{
    fnGetVectorData(pVectors);
}

int CEngineSession::ReadBlock(unsigned char* pBlock, int* pnRepairedBits)
{
    const int bOk = fnGetDataBlock(pBlock);
    // Belongs to the block just read: asked before the next one can be.
    *pnRepairedBits = fnGetRepairedBits();
    return bOk;
}

int CEngineSession::ReadCodedFrame(RX_CODED_FRAME* pFrame)
{
    return fnGetCodedFrame(pFrame);
}

bool CEngineSession::ReadTrack(RX_BEACON_TRACK* pTrack)
{
    return fnGetBeaconTrack(pTrack) != 0;
}

int CEngineSession::ReadDebug(double* pdValue)
{
    double dUnused = 0.0;
    return fnGetDebugData(pdValue, &dUnused);
}

QString CEngineSession::ErrorText()
{
    // Zeroed, so the text is empty if the engine writes nothing.
    char szText[48] = {};
    fnGetErrorString(szText);
    return QString::fromLatin1(szText);
}
