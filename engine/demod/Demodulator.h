// BPSK demodulator for the 400 bit/s beacon: NCO mix-down, FIR and IIR low-pass,
// half-bit symbol timing, a frequency-error carrier loop, differential decisions,
// idle/sync framing and assembly of 514-byte blocks with their CRC verdict.
//
// Threads: Init, ProcessBuffer and SetFrequency(f, 0) run on the engine's worker;
// SetFrequency(f, 1), GetDataBlock and GetVectorData come from the host's thread.
// One lock (m_lock) is held while ProcessBuffer works through its samples and for
// each of those host calls, so a retune never lands inside a sample step and a copy
// of the block or the vector ring is always taken between two buffers, never
// half-written. A buffer takes well under a millisecond, which bounds the host's wait.
// WM_RX_BLOCK is posted after the lock is released, since the host's notifier runs
// on the posting thread. The tuned frequency is read without the lock and is
// therefore an atomic word.
#pragma once

#include "IQLowpass.h"
#include "format/BeaconFormat.h"
#include "quadrel.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CDemodulator
{
public:
    static constexpr int kBlockBytes = BeaconFormat::kBlockBytes;
    static constexpr int kVectorInts = 16;
    static constexpr int kSyncInts = 10;

    CDemodulator();
    virtual ~CDemodulator() = default;

    CDemodulator(const CDemodulator&) = delete;
    CDemodulator& operator=(const CDemodulator&) = delete;

    // Resets all receive state at the start of a reception; keeps the tuning.
    void Init(int nSampleRate, int nSamplesPerBuffer, HWND hHostWnd);

    // Retunes the NCO to nFrequency Hz. With bForce 0 (automatic frequency control)
    // only while searching or after a bad block, and only for a positive frequency.
    // Returns nFrequency unchanged.
    int SetFrequency(int nFrequency, int bForce);

    // Demodulates m_nBufferLen samples on the 16-bit scale; returns the receiver state.
    // Posts WM_RX_BLOCK for a block completed in them.
    int ProcessBuffer(const double* pSamples);

    // Copies the last completed 514-byte block; returns its CRC verdict.
    int GetDataBlock(unsigned char* pDst);
    // How many bit decisions the last completed block needed flipped to pass its CRC:
    // 0 for a block taken as it came (or one that failed), else 1 or 2.
    int GetRepairedBits();
    // Repair of blocks whose CRC failed (BlockRepair.h): 0 off, 1 single decisions, 2
    // pairs too; clamped to 0..2. Takes effect at the next completed block.
    int SetRepairLevel(int nLevel);
    // Copies the vector-scope ring, 16 ints in storage order.
    void GetVectorData(int* pDst);
    // The timing-quality display of older hosts: always ten times 500.
    int GetSyncData(int* pDst);

    int GetFrequency() const { return m_nFrequency.load(std::memory_order_relaxed); }
    bool IsSearching() const { return m_bSearching != 0; }
    bool HasBadBlock() const { return m_bBadBlock != 0; }

    // CRC test over a whole block: 0 when bytes 512 and 513 carry the CRC of the data.
    static uint16_t BlockCrc(const unsigned char* pBlock);

protected:
    bool RecoverTiming(double dI, double dQ);
    void TrackCarrier(double dCross, double dDot);
    void ProcessSymbol(double dI, double dQ);
    // Everything after the decision: registers, vector ring, carrier loop, framing.
    void TakeDecision(uint32_t nBit, double dCross, double dDot);
    void ClearHistory();
    // Posts WM_RX_BLOCK for a block completed since the last post; takes the lock only
    // to fetch what to post.
    void PostCompletedBlock();

    HWND m_hHostWnd = nullptr;
    // Read by the worker between buffers without the lock; whole words, as a worker that
    // outlived its stop may still be finishing a buffer when the next run asks.
    std::atomic<int> m_bBadBlock{0};
    CIQLowpass m_Lowpass;
    std::atomic<int> m_bSearching{1};
    int m_nCrcOk = 0;
    // Verdict of a completed block whose WM_RX_BLOCK is still to be posted, else -1. A
    // buffer holds a small part of one block, so at most one waits.
    int m_nUnpostedVerdict = -1;
    int m_bDataTurn = 1;
    unsigned char m_Block[kBlockBytes] = {};
    // The last completed block, as its verdict was made. Kept apart from m_Block, which
    // the next block starts to overwrite a sync word after the last one ends: back-to-
    // back blocks would otherwise reach a host that reads a moment late half-replaced.
    unsigned char m_CompletedBlock[kBlockBytes] = {};
    uint32_t m_nAltReg = 0;
    uint32_t m_nDataReg = 0;
    int m_nState = 0;
    int m_nBitCount = 0;
    int m_nByteCount = 0;
    int m_nVector[kVectorInts];
    int m_nVectorIdx = 0;
    int m_nBufferLen = 0;
    std::atomic<int> m_nFrequency{BeaconFormat::kRestingFrequencyHz};
    int m_nTapIdx = 20;
    double m_dPhaseCorr = 0.0;
    double m_dI[4] = {};
    double m_dQ[4] = {};
    double m_dSamplePeriod = 0.000125;
    double m_dTimingClock = 0.0;
    double m_dEnergy[10] = {};
    double m_dPhaseInc;
    double m_dSampleRate = BeaconFormat::kSampleRate;
    double m_dTaps[21][2] = {};
    double m_dFreqError = 0.0;
    double m_dPhase = 0.0;
    int m_nSampleSlot = 0;
    int m_nBestSlot = 0;
    int m_nSlot = 0;
    // The magnitude of each decision variable, beside the block: the last eight data
    // instants' in a ring, and each stored byte's eight in order of reception (last, so
    // that the fields every sample touches stay close together).
    double m_dRecentReliability[8] = {};
    int m_nRecentIdx = 0;
    std::atomic<int> m_nRepairLevel{0};
    int m_nRepairedBits = 0;
    double m_dBlockReliability[kBlockBytes * 8] = {};

private:
    int SetFrequencyLocked(int nFrequency, int bForce);
    int ProcessSamples(const double* pSamples);
    void AdvanceFrame();
    void CompleteBlock();

    std::mutex m_lock;
};
