// Message windows: a host registers one and receives, in posting order, what any
// thread posts to its handle. A post to a handle that is unknown or already
// unregistered fails, so a late report after the host has gone is harmless.
#pragma once

#include "WindowHandle.h"

#include <functional>

struct MSG
{
    HWND hwnd = nullptr;
    unsigned int message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Called on the posting thread after each successful post, outside the registry's
// lock; a GUI host uses it to wake its own event loop.
using MessageNotifier = std::function<void()>;

// Returns a new handle; handles are never reused within a process.
HWND RegisterMessageWindow(MessageNotifier notifier = {});

// Drops the window and every message still queued for it. Returns false for an
// unknown handle.
bool UnregisterMessageWindow(HWND hWnd);

// Thread-safe; false when hWnd is not a registered window.
bool PostMessageA(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam);

// Takes the oldest queued message without waiting. False when there is none or
// the handle is not registered.
bool PeekMessageA(MSG* pMsg, HWND hWnd);

// Like PeekMessageA, but waits up to nTimeoutMs (negative: without limit) for a
// message to arrive. False on time-out or when the window is unregistered meanwhile.
bool WaitMessageA(MSG* pMsg, HWND hWnd, int nTimeoutMs);
