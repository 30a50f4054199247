// The receiver's look-back: the last kPasses passes of samples, kept so that the time it
// takes to find the beacon never costs a block or a coded frame. A recording (or a pass
// over the satellite) may start with the beacon far from where the demodulator rests, and
// the beacon sends less than a second of idle bytes before its first block; by the time
// the beacon tracker has locked, the idle bytes and the sync word are gone. When the
// tracker locks, or finds the demodulator straying from the carrier it has locked, the
// receive pass demodulates the kept passes again from scratch, tuned to the carrier, and
// so decodes what came before the lock.
//
// What the replay finds is checked against what has been reported already: a block or a
// frame that completes where one of its kind was reported (within kSamePasses) is the same
// one again and is dropped, as is anything older than the last report, so nothing is
// reported twice and reports stay in time order. Reports wait in a queue and leave it in
// order, one block per pass at most, so a pass never reports more than one block; the
// queue is empty again within a pass or two.
//
// One thread (the one that runs the passes) uses it. Everything is allocated at
// construction; keeping a pass copies it, nothing is allocated per pass.
#pragma once

#include "demod/PassResult.h"
#include "format/BeaconFormat.h"
#include "spectrum/ZeroedArray.h"

#include <cstdint>
#include <memory>

using BeaconFormat::kPassSamples;

class CBeaconTracker;
class CDemodulator;

class CLookBack
{
public:
    // About sixteen seconds: a coded frame (13 s) and the lead-in its coherent detector
    // acquires on, or a block (10.4 s) and its idle bytes, with the seconds a lock takes.
    static constexpr int kPasses = 64;
    // A replayed report this close to a report of its kind is that report again: blocks
    // and frames of one kind lie at least ten seconds apart.
    static constexpr int kSamePasses = 12;
    // The demodulator straying this far from the locked carrier is off it.
    static constexpr double kStrayHz = 20.0;

    CLookBack();
    ~CLookBack();
    CLookBack(const CLookBack&) = delete;
    CLookBack& operator=(const CLookBack&) = delete;

    // A new reception: nothing kept, nothing reported, nothing waiting.
    void Start();

    int Kept() const { return m_nKept; }
    // The kept passes from the oldest (0) to the newest (Kept() - 1).
    const double* KeptPass(int nIndex) const;

    // Keeps a pass of kPassSamples samples, the newest, and the demodulator's tuning
    // before it.
    void Keep(const double* pSamples, int nTunedHz);

    // Whether the pass just kept should be demodulated again with the look-back, and at
    // what frequency (*pHz, the carrier now): the tracker has just locked (a block being
    // read may have begun off the carrier), the demodulator strays from the locked
    // carrier, or, with no lock, the framer has just found the idle bytes on a tuning the
    // demodulator was steered to within the kept passes. The reception's first lock
    // always; the others at most once per kPasses passes, so a demodulator that keeps
    // straying, or a lock that comes and goes, costs no more than the passes themselves.
    // nState: the demodulator's state after the last pass.
    bool WantsReplay(const CBeaconTracker& tracker, const CDemodulator& demodulator, int nState,
                     double* pHz);
    // A replay begins: its passes' reports come through Collect with their ages and are
    // checked against what was reported, until the next Release.
    void BeginReplay();

    // Takes result's blocks and coded frames, completed nPassesAgo passes before the
    // newest kept pass, into the queue unless they were reported already; result keeps
    // none of them.
    void Collect(SPassResult& result, int nPassesAgo);
    // Moves what may be reported now from the queue into result: in time order, up to one
    // block and the frames before the next block, each with its nPassesAgo set.
    void Release(SPassResult& result);
    bool HasWaiting() const { return m_nWaiting > 0; }

    // Scratch for the replay's passes.
    SPassResult& ReplayResult() { return *m_pReplayResult; }

private:
    struct SWaiting
    {
        bool bBlock = false;
        int64_t nPass = 0; // the pass it completed in, counted from Start
        SCompletedBlock block{};
        SCodedFrame frame{};
    };
    static constexpr int kQueueCapacity = 16;

    bool Accept(bool bBlock, int64_t nPass);

    ZeroedArray<double> m_pSamples; // kPasses passes, a ring
    int m_nNewest = -1;
    int m_nKept = 0;
    int64_t m_nPasses = 0;      // passes kept since Start
    int64_t m_nLastReplay = -1; // the pass of the last replay
    bool m_bWasLocked = false;
    bool m_bEverLocked = false;
    int m_nLastState = 0;
    bool m_bReplaying = false;
    int64_t m_nLastBlock = -1000000; // passes of the last reports
    int64_t m_nLastFrame = -1000000;
    int64_t m_nLastReport = -1000000;

    std::unique_ptr<int[]> m_pTunedHz; // the demodulator's tuning before each kept pass
    std::unique_ptr<SWaiting[]> m_pQueue;
    int m_nHead = 0;
    int m_nWaiting = 0;

    std::unique_ptr<SPassResult> m_pReplayResult;
};
