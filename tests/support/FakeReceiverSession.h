// A receiver session for window tests: no engine, no sound card, no real-time playback.
// It notes what the window asks of it (Calls), answers starts, plays and stops at the next
// turn of the event loop (or only when the test says so), and reports what the test hands
// it (a pass with its spectrum and measure, a state, a block, a coded frame) at once, as
// the engine's reports would arrive. A decoding runs until the test ends it.
#pragma once

#include "ReceiverSession.h"

#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

class CFakeReceiverSession : public CReceiverSession
{
public:
    using Bytes = std::array<unsigned char, RX_BLOCK_BYTES>;

    // What the window asked for, in order: "start", "stop first; start", "play FILE",
    // "stop", "decode PATH at HZ", "cancel decoding", "tune HZ", "repair N", "detector N",
    // "record PATH", "record nothing".
    QStringList m_Calls;
    // The answers of starts and plays.
    int m_nStartResult = RXS_LOOKING_FOR_SIGNAL;
    int m_nPlayResult = RXS_LOOKING_FOR_SIGNAL;
    // Answers wait for AnswerAll() while set.
    bool m_bHoldAnswers = false;
    QString m_ErrorText;
    // Gets the calls when the session goes with the window, when set.
    QStringList* m_pCallsAtTheEnd = nullptr;

    ~CFakeReceiverSession() override
    {
        if (m_pCallsAtTheEnd)
            *m_pCallsAtTheEnd = m_Calls;
    }

    // The receiver's state as the window reads it.
    int m_nTuning = 1600;
    std::vector<int> m_Spectrum = std::vector<int>(1024, 0);
    int m_nOverload = 0;
    RX_BEACON_TRACK m_Track{};
    bool m_bTrack = false;

    int StartSoundCardNow() override
    {
        m_Calls << QStringLiteral("start");
        return m_nStartResult;
    }
    void StartSoundCard(bool bStopFirst, Answer answer) override
    {
        m_Calls << (bStopFirst ? QStringLiteral("stop first; start") : QStringLiteral("start"));
        Queue(m_nStartResult, std::move(answer));
    }
    void Play(const QString& file, Answer answer) override
    {
        m_Calls << QStringLiteral("play ") + file;
        Queue(m_nPlayResult, std::move(answer));
    }
    void Stop(Answer answer = {}) override
    {
        m_Calls << QStringLiteral("stop");
        Queue(0, std::move(answer));
    }
    bool IsBusy() const override { return !m_Waiting.empty() || m_nQueued > 0; }
    void WaitForIdle() override {}
    void StopNow() override { m_Calls << QStringLiteral("stop now"); }

    bool StartDecoding(const QString& path, int nHz) override
    {
        if (m_bDecoding)
            return false;
        m_bDecoding = true;
        m_Calls << QStringLiteral("decode %1 at %2").arg(path).arg(nHz);
        return true;
    }
    void CancelDecoding() override
    {
        if (!m_bDecoding)
            return;
        m_Calls << QStringLiteral("cancel decoding");
        FinishDecoding(true);
    }
    bool IsDecoding() const override { return m_bDecoding; }
    void WaitForDecoding() override {}

    // A recording's file cannot be made while this holds a reason.
    QString m_RecordError;
    bool RecordInput(const QString& path, QString* pError) override
    {
        m_Calls << (path.isEmpty() ? QStringLiteral("record nothing")
                                   : QStringLiteral("record ") + path);
        if (path.isEmpty() || m_RecordError.isEmpty())
            return true;
        *pError = m_RecordError;
        return false;
    }

    int SetTuning(int nHz) override
    {
        m_nTuning = std::clamp(nHz, 200, 3400);
        m_Calls << QStringLiteral("tune %1").arg(m_nTuning);
        return m_nTuning;
    }
    void SetRepairLevel(int nLevel) override { m_Calls << QStringLiteral("repair %1").arg(nLevel); }
    void SetDetector(int nDetector) override
    {
        m_Calls << QStringLiteral("detector %1").arg(nDetector);
    }
    void SetSpectrumScale(int, double, int) override {}

    int Tuning() override { return m_nTuning; }
    int ReadSpectrum(int* pValues, int nLastBin) override
    {
        std::copy(m_Spectrum.begin(), m_Spectrum.begin() + nLastBin + 1, pValues);
        return m_nOverload;
    }
    void ReadVectors(int* pVectors) override { std::fill(pVectors, pVectors + 16, 0); }
    int ReadBlock(unsigned char* pBlock, int* pnRepairedBits) override
    {
        *pnRepairedBits = 0;
        if (m_Blocks.empty())
            return 0;
        std::memcpy(pBlock, m_Blocks.front().first.data(), RX_BLOCK_BYTES);
        const int bOk = m_Blocks.front().second;
        m_Blocks.pop_front();
        return bOk;
    }
    int ReadCodedFrame(RX_CODED_FRAME* pFrame) override
    {
        if (m_Frames.empty())
            return -1;
        *pFrame = m_Frames.front();
        m_Frames.pop_front();
        return pFrame->bDecoded;
    }
    bool ReadTrack(RX_BEACON_TRACK* pTrack) override
    {
        *pTrack = m_Track;
        return m_bTrack;
    }
    int ReadDebug(double* pdValue) override
    {
        *pdValue = 0.0;
        return 0;
    }
    QString ErrorText() override { return m_ErrorText; }

    // What the receiver reports, as its worker would post it.
    void Post(unsigned int nMessage, WPARAM wParam = 0) { emit Report(nMessage, wParam); }
    void State(int nStatus)
    {
        Post(WM_RX_STATUS, static_cast<WPARAM>(static_cast<LPARAM>(nStatus)));
    }
    // A pass: its update report, with a new second's measure when track is given.
    void Pass(const RX_BEACON_TRACK* pTrack = nullptr)
    {
        if (pTrack)
        {
            m_Track = *pTrack;
            m_bTrack = true;
        }
        Post(WM_RX_UPDATE);
    }
    void Block(const Bytes& block, bool bOk)
    {
        m_Blocks.emplace_back(block, bOk ? 1 : 0);
        Post(WM_RX_BLOCK, bOk ? 1 : 0);
    }
    void Frame(const RX_CODED_FRAME& frame)
    {
        m_Frames.push_back(frame);
        Post(WM_RX_CODED_FRAME, static_cast<WPARAM>(frame.bDecoded));
    }
    // A decoding's reports.
    void DecodeBlock(const Bytes& block, bool bOk)
    {
        RX_REPORT report{};
        report.nSize = sizeof(report);
        report.nKind = RX_REPORT_BLOCK;
        report.bGood = bOk ? 1 : 0;
        report.nBytes = RX_BLOCK_BYTES;
        std::memcpy(report.bytes, block.data(), RX_BLOCK_BYTES);
        report.nDetector = -1;
        emit DecodedReport(report);
    }
    void FinishDecoding(bool bCancelled = false)
    {
        m_bDecoding = false;
        emit DecodeFinished(bCancelled, QString());
    }

    // Delivers the answers held back, oldest first.
    void AnswerAll()
    {
        while (!m_Waiting.empty())
        {
            auto [nResult, answer] = std::move(m_Waiting.front());
            m_Waiting.pop_front();
            if (answer)
                answer(nResult);
            if (!IsBusy())
                emit BusyChanged(false);
        }
    }

private:
    void Queue(int nResult, Answer answer)
    {
        const bool bWasBusy = IsBusy();
        if (m_bHoldAnswers)
            m_Waiting.emplace_back(nResult, std::move(answer));
        else
        {
            ++m_nQueued;
            QMetaObject::invokeMethod(
                this,
                [this, nResult, answer = std::move(answer)]
                {
                    --m_nQueued;
                    if (answer)
                        answer(nResult);
                    if (!IsBusy())
                        emit BusyChanged(false);
                },
                Qt::QueuedConnection);
        }
        if (!bWasBusy)
            emit BusyChanged(true);
    }

    std::deque<std::pair<int, Answer>> m_Waiting;
    int m_nQueued = 0;
    bool m_bDecoding = false;
    std::deque<std::pair<Bytes, int>> m_Blocks;
    std::deque<RX_CODED_FRAME> m_Frames;
};
