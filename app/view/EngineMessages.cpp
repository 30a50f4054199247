#include "EngineMessages.h"

// The one place in the application that knows the message-window registry.
#include "quadrel_window.h"

#include <QMetaObject>
#include <QThread>

CEngineMessages::CEngineMessages(QObject* pReceiver, Handler handler)
    : m_Handler(std::move(handler))
{
    m_WakeTarget.moveToThread(pReceiver->thread());
    m_hWnd = RegisterMessageWindow(&CEngineMessages::Notify, this);
}

CEngineMessages::~CEngineMessages()
{
    // Once it returns no notifier runs; wake-ups still queued go with m_WakeTarget.
    UnregisterMessageWindow(m_hWnd);
}

void CEngineMessages::Notify(void* pUser)
{
    auto* pPump = static_cast<CEngineMessages*>(pUser);
    if (pPump->m_bWakeQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &pPump->m_WakeTarget, [pPump] { pPump->Drain(); }, Qt::QueuedConnection);
}

void CEngineMessages::Drain()
{
    // Cleared first: a post that comes while draining queues a wake-up of its own.
    m_bWakeQueued.store(false);
    MSG msg{};
    while (PeekMessageA(&msg, m_hWnd))
        m_Handler(msg.message, msg.wParam);
}
