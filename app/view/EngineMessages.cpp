#include "EngineMessages.h"

// The one place in the application that knows the message-window registry.
#include "quadrel_window.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <mutex>

// Shared with the notifier, which may still run on the worker thread while the pump goes.
struct CEngineMessages::SWakeTarget
{
    std::mutex lock;
    QObject* pReceiver = nullptr;         // under lock; null once the pump is gone
    CEngineMessages* pPump = nullptr;     // user-interface thread only
    std::atomic<bool> bWakeQueued{false}; // one queued wake-up drains everything posted
};

CEngineMessages::CEngineMessages(QObject* pReceiver, Handler handler)
    : m_pTarget(std::make_shared<SWakeTarget>()), m_Handler(std::move(handler))
{
    m_pTarget->pReceiver = pReceiver;
    m_pTarget->pPump = this;
    std::shared_ptr<SWakeTarget> pTarget = m_pTarget;
    m_hWnd = RegisterMessageWindow(
        [pTarget]
        {
            if (pTarget->bWakeQueued.exchange(true))
                return;
            std::lock_guard<std::mutex> lock(pTarget->lock);
            if (!pTarget->pReceiver)
                return;
            QMetaObject::invokeMethod(
                pTarget->pReceiver,
                [pTarget]
                {
                    if (pTarget->pPump)
                        pTarget->pPump->Drain();
                },
                Qt::QueuedConnection);
        });
}

CEngineMessages::~CEngineMessages()
{
    UnregisterMessageWindow(m_hWnd);
    std::lock_guard<std::mutex> lock(m_pTarget->lock);
    m_pTarget->pReceiver = nullptr;
    m_pTarget->pPump = nullptr;
}

void CEngineMessages::Drain()
{
    // Cleared first: a post that comes while draining queues a wake-up of its own.
    m_pTarget->bWakeQueued.store(false);
    MSG msg;
    while (PeekMessageA(&msg, m_hWnd))
        m_Handler(msg.message, msg.wParam);
}
