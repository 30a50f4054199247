// The library's exports. Each export reads the engine pointer once and answers with a
// fixed value when there is no engine.
#include "quadrel.h"

#include "HostRecords.h"
#include "ReceiverSettings.h"
#include "demod/Demodulator.h"
#include "format/BeaconFormat.h"
#include "lock/BeaconTracker.h"
#include "worker/ReceiveThread.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

int Clamp(int nValue, int nLow, int nHigh)
{
    return nValue < nLow ? nLow : (nValue > nHigh ? nHigh : nValue);
}

// The engine is made at the first export that needs it, not as the library loads: a host
// that only runs decoders of its own (quadrel-rx) never pays for its buffers. The static's
// initialisation is thread-safe; the engine is stopped and freed when the library unloads.
class CEngineOwner
{
public:
    // A failed allocation leaves the pointer null, and the exports then give their fixed answers;
    // only an engine that exists but cannot make its objects ends the process.
    CEngineOwner() : m_pEngine(new (std::nothrow) CReceiveThread)
    {
        if (m_pEngine && !m_pEngine->CreateObjects())
        {
            // Running on a half-made engine would fail later and obscurely.
            std::fputs("libquadrel: cannot create the receiver engine's objects\n", stderr);
            std::abort();
        }
    }
    ~CEngineOwner()
    {
        if (!m_pEngine)
            return;
        // Receiving has to end before the engine it runs on is deleted.
        m_pEngine->StopReceive();
        delete m_pEngine;
    }
    // A copy would delete the same engine a second time.
    CEngineOwner(const CEngineOwner&) = delete;
    CEngineOwner& operator=(const CEngineOwner&) = delete;

    CReceiveThread* Engine() const { return m_pEngine; }

private:
    CReceiveThread* m_pEngine;
};

CReceiveThread* Engine()
{
    // Made once: later calls get the same pointer, and a null one stays null, since the allocation
    // is not tried again.
    static CEngineOwner owner;
    return owner.Engine();
}

} // namespace

extern "C"
{

    int fnStartSoundReceive(HWND hWnd, int nDeviceId)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine)
            return 0;
        // The device is set before the start, so that this start already finds it.
        pEngine->SetCaptureDevice(nDeviceId);
        return pEngine->StartReceive(hWnd, CReceiveThread::kSourceSoundCard);
    }

    // A nonzero code from opening the file goes back to the host as it is, and receiving is then
    // not started.
    int fnStartWaveReceive(HWND hWnd, const char* pszPath)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine)
            return 0;
        const int nCode = pEngine->OpenWaveFile(pszPath);
        if (nCode != 0)
            return nCode;
        return pEngine->StartReceive(hWnd, CReceiveThread::kSourceWaveFile);
    }

    void fnStopReceive(void)
    {
        if (CReceiveThread* pEngine = Engine())
            pEngine->StopReceive();
    }

    // The demodulator is tuned and the tracker held at the same clamped frequency, so that the two
    // agree. A value of 0 or less is clamped like any other and does not release the hold, as it
    // does in fnSetDecoderFrequency. The clamped value is returned even when there is no engine to
    // tune.
    int fnSetRXFrequency(int nHz)
    {
        const int nClamped = ReceiverSettings::Tuning(nHz);
        CReceiveThread* pEngine = Engine();
        if (pEngine && pEngine->Demodulator())
            pEngine->Demodulator()->SetFrequency(nClamped, 1);
        if (pEngine && pEngine->Tracker())
            pEngine->Tracker()->HoldAt(nClamped);
        return nClamped;
    }

    int fnGetRXFrequency(void)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine || !pEngine->Demodulator())
            return BeaconFormat::kRestingFrequencyHz;
        return pEngine->Demodulator()->GetFrequency();
    }

    int fnGetFFTData(int* pDst, int nFirst, int nLast)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine)
            return 0;
        // Each end is clamped by itself: -5 and 5000 become 0 and 1023, while 2000 and 0 become
        // 1022 and 1.
        return pEngine->ReadSpectrum(pDst, Clamp(nFirst, 0, 1022), Clamp(nLast, 1, 1023));
    }

    // An announced block comes from Blocks() with its own CRC result, so bytes and result belong
    // together; the demodulator is asked only while there is none. pDst must have room for
    // RX_BLOCK_BYTES.
    int fnGetDataBlock(unsigned char* pDst)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine || !pEngine->Demodulator())
            return 0;
        SCompletedBlock block;
        if (!pEngine->Blocks().Read(&block))
            return pEngine->Demodulator()->GetDataBlock(pDst); // none announced yet
        std::memcpy(pDst, block.bytes, RX_BLOCK_BYTES);
        return block.nCrcOk;
    }

    // Three answers: -1 when there is no frame to read, with pDst left untouched, 0 for a frame
    // that failed to decode and 1 for a decoded one.
    int fnGetCodedFrame(RX_CODED_FRAME* pDst)
    {
        CReceiveThread* pEngine = Engine();
        SCodedFrame frame;
        if (!pEngine || !pEngine->CodedFrames().Read(&frame))
            return -1;
        return ExportCodedFrame(frame, pDst);
    }

    void fnGetErrorString(char* pszDst)
    {
        CReceiveThread* pEngine = Engine();
        std::string text;
        if (pEngine)
            pEngine->GetErrorText(text);
        // The extra byte is the terminating zero; without an engine the text is empty and that
        // zero is all the host gets.
        std::memcpy(pszDst, text.c_str(), text.size() + 1);
    }

    int fnGetDebugData(double* pValue1, double* pValue2)
    {
        CReceiveThread* pEngine = Engine();
        // Both values are set here too, so that a host which ignores the return value does not
        // read uninitialised numbers.
        if (!pEngine || !pEngine->Demodulator())
        {
            *pValue1 = 0.0;
            *pValue2 = 0.0;
            return 0;
        }
        return pEngine->Demodulator()->GetDebugData(pValue1, pValue2);
    }

    int fnGetSyncData(int* pDst)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine || !pEngine->Demodulator())
            return 0;
        return pEngine->Demodulator()->GetSyncData(pDst);
    }

    void fnGetVectorData(int* pDst)
    {
        CReceiveThread* pEngine = Engine();
        if (pEngine && pEngine->Demodulator())
            pEngine->Demodulator()->GetVectorData(pDst);
    }

    // Major version 2 and minor version 5 would read 205; the two can be told apart as long as the
    // minor version stays below 100.
    int fnGetDLLVersion(void)
    {
        // The library's version, engine or not.
        return QUADREL_VERSION_MAJOR * 100 + QUADREL_VERSION_MINOR;
    }

    void fnSetFFTParams(int nParam1, double dParam2, int nParam3)
    {
        if (CReceiveThread* pEngine = Engine())
            pEngine->SetFFTParams(nParam1, dParam2, nParam3);
    }

    // Returns 0 only when an engine exists and refuses the file; with no engine the answer is 1.
    int fnSetCorrelationFile(const char* pszPath)
    {
        CReceiveThread* pEngine = Engine();
        return !pEngine || pEngine->SetCorrelationFile(pszPath) ? 1 : 0;
    }

    // With a demodulator the answer is the level it returns, otherwise the clamped request. The
    // limits are those of fnSetDecoderRepairLevel.
    int fnSetRepairLevel(int nLevel)
    {
        CReceiveThread* pEngine = Engine();
        const int nClamped = ReceiverSettings::RepairLevel(nLevel);
        if (pEngine && pEngine->Demodulator())
            return pEngine->Demodulator()->SetRepairLevel(nClamped);
        return nClamped;
    }

    int fnSetDetector(int nDetector)
    {
        CReceiveThread* pEngine = Engine();
        const int nClamped = ReceiverSettings::Detector(nDetector);
        if (pEngine && pEngine->Demodulator())
            return pEngine->Demodulator()->SetDetector(nClamped);
        return nClamped;
    }

    // Uses Current where fnGetDataBlock uses Read, and like it turns to the demodulator when
    // Blocks() has nothing to give.
    int fnGetRepairedBits(void)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine || !pEngine->Demodulator())
            return 0;
        SCompletedBlock block;
        if (!pEngine->Blocks().Current(&block))
            return pEngine->Demodulator()->GetRepairedBits();
        return block.nRepairedBits;
    }

    // The host's record is written in either case, so it is the return value, 1 or 0, that tells
    // whether it holds a measure. The tests run left to right, and Published is reached only with
    // an engine and a tracker.
    int fnGetBeaconTrack(RX_BEACON_TRACK* pTrack)
    {
        SBeaconTrack track;
        CReceiveThread* pEngine = Engine();
        const bool bMeasured =
            pEngine && pEngine->Tracker() && pEngine->Tracker()->Published(&track);
        return ExportTrack(track, bMeasured, pTrack);
    }

    // NaN is tested first because std::clamp would let it through: its comparisons with NaN are
    // all false. Other values are limited, so 2.5 becomes 1.0 and -1.0 becomes 0.0.
    double fnSetPlaybackPace(double dPace)
    {
        // Not a number is no pace: the audio's own.
        const double dClamped = std::isnan(dPace) ? 1.0 : std::clamp(dPace, 0.0, 1.0);
        if (CReceiveThread* pEngine = Engine())
            pEngine->SetPlaybackPace(dClamped);
        return dClamped;
    }

    int fnSetInputRecording(const char* pszPath)
    {
        CReceiveThread* pEngine = Engine();
        if (!pEngine)
        {
            // The engine is null only when its allocation failed, so errno is set to say so along
            // with the -1.
            errno = ENOMEM;
            return -1;
        }
        return pEngine->SetInputRecording(pszPath) ? 0 : -1;
    }

} // extern "C"
