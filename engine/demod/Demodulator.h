// BPSK demodulator for the 400 bit/s beacon, composed of its stages: the front end
// (oscillator, mixer, FIR and IIR low-pass), the half-bit symbol timing, the differential
// detector, the carrier loop that steers the oscillator, the vector scope, and the block
// framer (idle/sync framing, 514-byte blocks, CRC verdict, repair). ProcessBuffer returns
// what a buffer produced in a caller's SPassResult; posting it is the caller's business.
//
// With the coherent detector (SetDetector) a second path runs on the same data instants:
// the coherent detector on each bit's matched output and a framer of its own. A block is
// taken from the path whose CRC holds, the differential one first; the two complete the
// same block at the same instant, and one that completes alone waits a few bits for the
// other, so a block is posted once. Frequency control still follows the differential
// framer, except that a good block from the coherent path counts as good.
//
// Threads: Init, ProcessBuffer and SetFrequency(f, 0) run on the engine's worker;
// SetFrequency(f, 1), GetDataBlock, GetRepairedBits, SetRepairLevel and GetVectorData
// come from the host's thread. One lock (m_lock) is held while ProcessBuffer works
// through its samples and for each of those calls, so a retune never lands inside a
// sample step and a copy of the block or the vector ring is always taken between two
// buffers, never half-written. A buffer takes well under a millisecond, which bounds the
// host's wait. ProcessBuffer returns with the lock released, so whoever then posts
// WM_RX_BLOCK may have the host read the block on the posting thread. The tuned frequency
// and the debug values are read without the lock and are therefore atomic words.
#pragma once

#include "BitAlignment.h"
#include "BlockFramer.h"
#include "CarrierLoop.h"
#include "CoherentDetector.h"
#include "DebugValues.h"
#include "DifferentialDetector.h"
#include "FrontEnd.h"
#include "HalfBitIntegrator.h"
#include "PassResult.h"
#include "SymbolTiming.h"
#include "VectorScope.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CDemodulator
{
public:
    static constexpr int kBlockBytes = CBlockFramer::kBlockBytes;
    static constexpr int kVectorInts = CVectorScope::kInts;
    static constexpr int kSyncInts = 10;

    CDemodulator();
    virtual ~CDemodulator() = default;

    CDemodulator(const CDemodulator&) = delete;
    CDemodulator& operator=(const CDemodulator&) = delete;

    // Resets all receive state at the start of a reception; keeps the tuning. Buffers
    // hold nSamplesPerBuffer samples, at most SPassResult::kMaxSamples (larger values
    // are taken as that).
    void Init(int nSampleRate, int nSamplesPerBuffer);

    // Retunes the oscillator to nFrequency Hz. With bForce 0 (automatic frequency
    // control) only while searching or after a bad block, and only for a positive
    // frequency. Returns nFrequency unchanged.
    int SetFrequency(int nFrequency, int bForce);

    // Demodulates a buffer of samples on the 16-bit scale into result (its blocks and
    // bits are this buffer's alone); returns the receiver state.
    int ProcessBuffer(const double* pSamples, SPassResult& result);

    // Copies the last completed 514-byte block; returns its CRC verdict.
    int GetDataBlock(unsigned char* pDst);
    // How many bit decisions the last completed block needed flipped to pass its CRC:
    // 0 for a block taken as it came (or one that failed), else 1 or 2.
    int GetRepairedBits();
    // Repair of blocks whose CRC failed (BlockRepair.h): 0 off, 1 single decisions, 2
    // pairs too; clamped to 0..2. Takes effect at the next completed block.
    int SetRepairLevel(int nLevel);
    // RX_DETECTOR_DIFFERENTIAL (0, the default) or RX_DETECTOR_COHERENT (1), clamped;
    // returns the detector set. It holds across receptions; a change starts the coherent
    // path afresh.
    int SetDetector(int nDetector);
    int Detector();
    // Copies the vector-scope ring, 16 ints in storage order.
    void GetVectorData(int* pDst);
    // The timing-quality display of older hosts: always ten times 500.
    int GetSyncData(int* pDst);

    int GetFrequency() const { return m_nFrequency.load(std::memory_order_relaxed); }
    // The two conditions under which automatic frequency control applies.
    bool IsSearching();
    bool HasBadBlock();

    // The carrier loop's S into *pValue1, 0.0 into *pValue2; returns the last value
    // written to the debug integer: the sampling slot at each decision, or SetDebugValue's.
    int GetDebugData(double* pValue1, double* pValue2) const;
    void SetDebugValue(int nValue) { m_Debug.m_nValue.store(nValue, std::memory_order_relaxed); }

    // CRC test over a whole block: 0 when bytes 512 and 513 carry the CRC of the data.
    static uint16_t BlockCrc(const unsigned char* pBlock);

protected:
    // The stages, for tests that set up a situation no input sequence reaches.
    CFrontEnd m_FrontEnd;
    CSymbolTiming m_Timing;
    CDifferentialDetector m_Detector;
    // The coded frames' soft values come from matched half-bit integrals instead.
    CHalfBitIntegrator m_Integrator;
    CDifferentialDetector m_MatchedDetector;
    CBitAlignment m_Alignment; // where the coded frames' whole bits end
    CCarrierLoop m_CarrierLoop;
    CVectorScope m_Scope;
    CBlockFramer m_Framer;
    CCoherentDetector m_Coherent;
    CBlockFramer m_CoherentFramer;

private:
    // Which framer's completed block a post takes.
    enum EBlockSource
    {
        kFromDifferential,
        kFromCoherent,
    };

    // The coherent path at a data instant; bDifferentialDone: the differential framer
    // completed a block at it.
    void ProcessCoherent(double dI, double dQ, bool bDifferentialDone, SPassResult& result);
    void PostBlock(int nSource, SPassResult& result);
    void SetRepairGates();

    int SetFrequencyLocked(int nFrequency, int bForce);
    int ProcessSamples(const double* pSamples, SPassResult& result);
    // A decision instant: decide, frame, and at data instants scope and carrier loop.
    void ProcessSymbol(double dI, double dQ, SPassResult& result);

    std::mutex m_lock;
    int m_nDetector = 0;
    // A block one framer completed alone, waiting for the other's (-1: none), and the data
    // instants it has waited.
    int m_nPendingSource = -1;
    int m_nPendingAge = 0;
    bool m_bCoherentGood = false; // a good coherent block since the buffer began
    // The last block posted, which GetDataBlock copies.
    unsigned char m_PostedBlock[kBlockBytes] = {};
    int m_nPostedVerdict = 0;
    int m_nPostedRepairedBits = 0;
    int m_nBufferLen = 0;
    double m_dSampleRate = BeaconFormat::kSampleRate;
    std::atomic<int> m_nFrequency{BeaconFormat::kRestingFrequencyHz};
    CDebugValues m_Debug;
};
