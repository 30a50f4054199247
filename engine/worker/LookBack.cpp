#include "LookBack.h"

#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

CLookBack::CLookBack()
    : m_pSamples(MakeZeroedArray<double>(static_cast<size_t>(kPasses) * kPassSamples)),
      m_pTunedHz(std::make_unique<int[]>(kPasses)),
      m_pQueue(std::make_unique<SWaiting[]>(kQueueCapacity)),
      m_pReplayResult(std::make_unique<SPassResult>())
{
}

CLookBack::~CLookBack() = default;

void CLookBack::Start()
{
    m_nNewest = -1;
    m_nKept = 0;
    m_nPasses = 0;
    m_nLastReplay = -1;
    m_bWasLocked = false;
    m_bEverLocked = false;
    m_nLastState = 0;
    m_bReplaying = false;
    m_nLastBlock = m_nLastFrame = m_nLastReport = -1000000;
    m_nHead = 0;
    m_nWaiting = 0;
}

void CLookBack::Keep(const double* pSamples, int nTunedHz)
{
    m_nNewest = (m_nNewest + 1) % kPasses;
    m_pTunedHz[m_nNewest] = nTunedHz;
    std::memcpy(&m_pSamples[static_cast<size_t>(m_nNewest) * kPassSamples], pSamples,
                kPassSamples * sizeof(double));
    if (m_nKept < kPasses)
        ++m_nKept;
    ++m_nPasses;
}

const double* CLookBack::KeptPass(int nIndex) const
{
    const int nSlot = (m_nNewest - (m_nKept - 1 - nIndex) + kPasses) % kPasses;
    return &m_pSamples[static_cast<size_t>(nSlot) * kPassSamples];
}

bool CLookBack::WantsReplay(const CBeaconTracker& tracker, const CDemodulator& demodulator,
                            int nState, double* pHz)
{
    const double dCarrierHz = tracker.CarrierHz();
    const bool bLocked = dCarrierHz > 0.0;
    const bool bNewLock = bLocked && !m_bWasLocked;
    const bool bFoundIdle = m_nLastState == 0 && nState != 0;
    m_bWasLocked = bLocked;
    m_nLastState = nState;
    if (m_nKept < 2)
        return false;
    // The first lock always looks back: what came before it was demodulated off the
    // carrier, or on a tuning the search only guessed. The rest at most once per kPasses
    // passes, a lock that comes and goes on a weak carrier included.
    const bool bFirstLock = bNewLock && !m_bEverLocked;
    m_bEverLocked = m_bEverLocked || bLocked;
    const bool bMayRepeat = m_nLastReplay < 0 || m_nPasses - m_nLastReplay >= kPasses;
    const int nTunedHz = demodulator.GetFrequency();
    if (bLocked)
    {
        *pHz = dCarrierHz;
        return bFirstLock ||
               (bMayRepeat && (bNewLock || std::fabs(nTunedHz - dCarrierHz) > kStrayHz));
    }
    // Without a lock the demodulator's own tuning is all there is: worth a replay only
    // where the framer has just found the beacon far from where the oldest kept pass was
    // demodulated.
    const int nOldestHz = m_pTunedHz[(m_nNewest - (m_nKept - 1) + kPasses) % kPasses];
    *pHz = nTunedHz;
    return bMayRepeat && bFoundIdle && std::abs(nTunedHz - nOldestHz) > kStrayHz;
}

void CLookBack::BeginReplay()
{
    m_nLastReplay = m_nPasses;
    m_bReplaying = true;
}

bool CLookBack::Accept(bool bBlock, int64_t nPass)
{
    if (m_bReplaying)
    {
        // Older than the last report, or the last report of its kind again.
        const int64_t nLastOfKind = bBlock ? m_nLastBlock : m_nLastFrame;
        if (nPass < m_nLastReport || nPass <= nLastOfKind + kSamePasses)
            return false;
    }
    (bBlock ? m_nLastBlock : m_nLastFrame) = nPass;
    m_nLastReport = nPass;
    return true;
}

void CLookBack::Collect(SPassResult& result, int nPassesAgo)
{
    const int64_t nPass = m_nPasses - 1 - nPassesAgo;
    auto queue = [this](bool bBlock, int64_t nAt) -> SWaiting*
    {
        // A full queue cannot happen: a replay finds a few reports and the queue empties
        // within passes. Should it, the newest report is the one lost.
        if (m_nWaiting == kQueueCapacity || !Accept(bBlock, nAt))
            return nullptr;
        SWaiting& item = m_pQueue[(m_nHead + m_nWaiting++) % kQueueCapacity];
        item.bBlock = bBlock;
        item.nPass = nAt;
        return &item;
    };
    for (int n = 0; n < result.nBlocks; ++n)
        if (SWaiting* pItem = queue(true, nPass))
            pItem->block = result.blocks[n];
    for (int n = 0; n < result.nCodedFrames; ++n)
        if (SWaiting* pItem = queue(false, nPass))
            pItem->frame = result.codedFrames[n];
    result.nBlocks = 0;
    result.nCodedFrames = 0;
}

void CLookBack::Release(SPassResult& result)
{
    m_bReplaying = false;
    result.nBlocks = 0;
    result.nCodedFrames = 0;
    while (m_nWaiting > 0)
    {
        const SWaiting& item = m_pQueue[m_nHead];
        const int nAge = static_cast<int>(m_nPasses - 1 - item.nPass);
        if (item.bBlock)
        {
            // Blocks are reported before frames within a pass: a block after a frame,
            // or a second block, waits for the next pass.
            if (result.nBlocks == SPassResult::kMaxBlocks || result.nCodedFrames > 0)
                break;
            result.blocks[result.nBlocks] = item.block;
            result.blocks[result.nBlocks++].nPassesAgo = nAge;
        }
        else
        {
            if (result.nCodedFrames == SPassResult::kMaxCodedFrames)
                break;
            result.codedFrames[result.nCodedFrames] = item.frame;
            result.codedFrames[result.nCodedFrames++].nPassesAgo = nAge;
        }
        m_nHead = (m_nHead + 1) % kQueueCapacity;
        --m_nWaiting;
    }
}
