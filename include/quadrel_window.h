// Quadrel's message windows: how a host receives the engine's reports.
//
// A host registers a window and hands its handle to fnStartSoundReceive or
// fnStartWaveReceive; the engine's worker then posts WM_RX_UPDATE, WM_RX_STATUS and
// WM_RX_BLOCK to it, and the host takes them, in posting order, on its own thread with
// PeekMessageA or WaitMessageA. Every post to a handle that is unknown or already
// unregistered fails, so a late report after the host has gone is harmless. There is
// one registry per process, inside libquadrel.so; these calls are thread-safe.
//
// A host that waits in an event loop of its own (a GUI) passes a notifier when it
// registers and, when woken, takes the queued messages on its own thread.
#ifndef QUADREL_WINDOW_H
#define QUADREL_WINDOW_H

#include "quadrel.h"

#include <functional>

struct MSG
{
    HWND hwnd = nullptr;
    unsigned int message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Called after each successful post, outside the registry's lock, on the POSTING
// thread: for the engine's reports that is its worker, in the middle of a pass. A
// notifier may only wake the host (post to its event loop, signal a condition, write
// to a pipe) and return. It must not call the engine's exports, take the host's
// messages, or wait for anything: the worker would stall, and stay stalled should the
// host in turn wait for the worker.
using MessageNotifier = std::function<void()>;

// Returns a new handle; handles are never reused within a process.
QUADREL_API HWND RegisterMessageWindow(MessageNotifier notifier = {});

// Drops the window and every message still queued for it; wakes a WaitMessageA on it.
// Returns false for an unknown handle.
QUADREL_API bool UnregisterMessageWindow(HWND hWnd);

// Queues a message for hWnd and runs its notifier. False when hWnd is not a
// registered window.
QUADREL_API bool PostMessageA(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam);

// Takes the oldest queued message without waiting. False when there is none or the
// handle is not registered.
QUADREL_API bool PeekMessageA(MSG* pMsg, HWND hWnd);

// Like PeekMessageA, but waits up to nTimeoutMs (negative: without limit) for a
// message to arrive. False on time-out or when the window is unregistered meanwhile.
QUADREL_API bool WaitMessageA(MSG* pMsg, HWND hWnd, int nTimeoutMs);

#endif
