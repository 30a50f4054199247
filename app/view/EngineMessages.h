// Delivers the engine's posted messages to the user-interface thread. The pump registers
// a message window for the engine to post to; the registry's notifier, which runs on the
// engine's worker thread, only queues a wake-up into the Qt event loop, where the queued
// messages are taken in order and handed to the handler. Nothing polls.
#pragma once

#include "quadrel.h"

#include <QObject>

#include <atomic>
#include <functional>

class CEngineMessages
{
public:
    using Handler = std::function<void(unsigned int nMessage, WPARAM wParam)>;

    // The handler runs in pReceiver's thread, never after the pump is destroyed.
    CEngineMessages(QObject* pReceiver, Handler handler);
    ~CEngineMessages();
    CEngineMessages(const CEngineMessages&) = delete;
    CEngineMessages& operator=(const CEngineMessages&) = delete;

    // The window handle to give the engine.
    HWND Handle() const { return m_hWnd; }

    // Takes every queued message and hands it to the handler.
    void Drain();

private:
    static void Notify(void* pUser);

    Handler m_Handler;
    // The queued wake-ups' target: they go with it when the pump is destroyed.
    QObject m_WakeTarget;
    std::atomic<bool> m_bWakeQueued{false}; // one queued wake-up drains everything posted
    HWND m_hWnd = nullptr;
};
