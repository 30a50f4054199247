#include "RadioThread.h"

#include <chrono>

// What the decoding and the radio's thread share; the thread keeps it alive for as long as
// it runs, even past the owner.
struct CRadioThread::SShared
{
    std::mutex lock;
    std::condition_variable changed;
    bool bPending = false;
    SRetune pending{};
    bool bBusy = false; // the thread is working on a retune
    bool bEnd = false;
    bool bLeft = false; // the owner has gone: say nothing more
    std::unique_ptr<CRigControl> pRig;
    FNotice notice;
    FRetuned retuned;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

CRadioThread::CRadioThread(std::unique_ptr<CRigControl> pRig, FNotice notice, FRetuned retuned)
    : m_pShared(std::make_shared<SShared>())
{
    m_pShared->pRig = std::move(pRig);
    m_pShared->notice = std::move(notice);
    m_pShared->retuned = std::move(retuned);
    m_Thread = std::thread(&CRadioThread::Serve, m_pShared);
}

CRadioThread::~CRadioThread()
{
    bool bDone;
    {
        std::unique_lock<std::mutex> lock(m_pShared->lock);
        m_pShared->bEnd = true;
        m_pShared->changed.notify_all();
        // A retune asked for and not yet taken up is still made: the last one of a run.
        bDone = m_pShared->changed.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                                            [this]
                                            { return !m_pShared->bBusy && !m_pShared->bPending; });
        m_pShared->bLeft = !bDone;
    }
    if (bDone)
        m_Thread.join();
    else
        m_Thread.detach();
}

void CRadioThread::Retune(const SRetune& retune)
{
    std::lock_guard<std::mutex> lock(m_pShared->lock);
    m_pShared->pending = retune;
    m_pShared->bPending = true;
    m_pShared->changed.notify_all();
}

void CRadioThread::Serve(std::shared_ptr<SShared> pShared)
{
    SShared& shared = *pShared;
    double dSeconds = 0.0; // of the retune under way, for the notices
    // What the radio says reaches the owner while it is there.
    shared.pRig->SetNotice(
        [&](const std::string& text)
        {
            std::lock_guard<std::mutex> said(shared.lock);
            if (!shared.bLeft)
                shared.notice(text, dSeconds);
        });
    std::unique_lock<std::mutex> lock(shared.lock);
    for (;;)
    {
        shared.changed.wait(lock, [&] { return shared.bPending || shared.bEnd; });
        if (!shared.bPending)
            break;
        const SRetune retune = shared.pending;
        shared.bPending = false;
        shared.bBusy = true;
        lock.unlock();
        dSeconds = retune.dSeconds;
        // Tried again after kRetrySeconds of the clock on the wall; first at once.
        const double dNow =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - shared.start).count() +
            CRigControl::kRetrySeconds;
        const bool bMoved = retune.bDial ? shared.pRig->MoveDial(retune.dMoveHz, dNow)
                                         : shared.pRig->MoveAudio(retune.dMoveHz, dNow);
        lock.lock();
        if (bMoved && !shared.bLeft)
            shared.retuned(retune, shared.pRig->DialHz());
        shared.bBusy = false;
        shared.changed.notify_all();
    }
    shared.bBusy = false;
    shared.changed.notify_all();
    lock.unlock();
    // Hamlib's connection is closed here, on the thread that made it.
    shared.pRig.reset();
}
