/*
 * Exercises the message windows through which the engine talks to its host, by the exported
 * functions and by the CMessageWindow class. Posts go into a window's own queue and come out by
 * peeking or waiting, while an optional notifier runs for each post. The tests go from one thread
 * to several, then to the end of a window's life, where waits must end and a running notifier must
 * be let finish.
 */
#include "quadrel_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

TEST(MessageWindow, PostsArriveInOrderAndOnlyForRegisteredWindows)
{
    HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    HWND hOther = RegisterMessageWindow(nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_NE(hWnd, hOther);

    // Each field gets its own value, negative ones in lParam, so a swapped field or a lost sign
    // shows.
    for (unsigned n = 0; n < 5; ++n)
        EXPECT_TRUE(PostMessageA(hWnd, 2024 + n, n, -static_cast<LPARAM>(n)));
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, hOther));
    for (unsigned n = 0; n < 5; ++n)
    {
        ASSERT_TRUE(PeekMessageA(&msg, hWnd));
        EXPECT_EQ(msg.hwnd, hWnd);
        EXPECT_EQ(msg.message, 2024 + n);
        EXPECT_EQ(msg.wParam, n);
        EXPECT_EQ(msg.lParam, -static_cast<LPARAM>(n));
    }
    EXPECT_FALSE(PeekMessageA(&msg, hWnd));

    EXPECT_TRUE(UnregisterMessageWindow(hWnd));
    EXPECT_FALSE(PostMessageA(hWnd, 2024, 0, 0));
    EXPECT_FALSE(UnregisterMessageWindow(hWnd));
    EXPECT_FALSE(PostMessageA(nullptr, 2024, 0, 0));
    // A handle that was never registered must be refused just like a null one.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(~uintptr_t(0)), 2024, 0, 0));

    // A handle is never handed out twice, so a late post cannot reach a newcomer.
    HWND hNew = RegisterMessageWindow(nullptr, nullptr);
    EXPECT_NE(hNew, hWnd);
    EXPECT_FALSE(PostMessageA(hWnd, 2024, 0, 0));
    UnregisterMessageWindow(hNew);
    UnregisterMessageWindow(hOther);
}

TEST(MessageWindow, ConcurrentPostersKeepTheirOwnOrderAndWakeWaiter)
{
    std::atomic<int> nNotified{0};
    // Declared after the counter its notifier captures, so it is destroyed first.
    CMessageWindow window([&] { ++nNotified; });
    const HWND hWnd = window.Handle();
    const int kThreads = 4, kEach = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [=]
            {
                for (int n = 0; n < kEach; ++n)
                    PostMessageA(hWnd, 2025, static_cast<WPARAM>(t), n);
            });

    // Starting at -1 makes 0 the first number expected from each poster. Posters may interleave
    // freely, but a lost, repeated or reordered message breaks its own poster's count.
    std::vector<LPARAM> last(kThreads, -1);
    int nReceived = 0;
    MSG msg{};
    while (nReceived < kThreads * kEach && WaitMessageA(&msg, hWnd, 5000))
    {
        ASSERT_EQ(msg.lParam, last[msg.wParam] + 1);
        last[msg.wParam] = msg.lParam;
        ++nReceived;
    }
    // A message can be taken before its notifier has run, so the count is final only after the
    // joins.
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(nReceived, kThreads * kEach);
    EXPECT_EQ(nNotified.load(), kThreads * kEach);
}

TEST(MessageWindow, WaitEndsOnTimeoutAndOnUnregistration)
{
    HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    MSG msg{};
    EXPECT_FALSE(WaitMessageA(&msg, hWnd, 20));

    std::thread closer(
        [=]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            UnregisterMessageWindow(hWnd);
        });
    // With no time limit, only the unregistration can end this wait.
    EXPECT_FALSE(WaitMessageA(&msg, hWnd, -1));
    closer.join();
}

// What a C host relies on before it frees its notifier's data.
TEST(MessageWindow, UnregisterReturnsOnlyAfterARunningNotifierHasReturned)
{
    // The two plain flags are guarded by the lock; bReturned is atomic because it is read without
    // it.
    struct SGate
    {
        std::mutex lock;
        std::condition_variable changed;
        bool bEntered = false, bRelease = false;
        std::atomic<bool> bReturned{false};
    } gate;
    const HWND hWnd = RegisterMessageWindow(
        [](void* pUser)
        {
            auto& g = *static_cast<SGate*>(pUser);
            std::unique_lock<std::mutex> lock(g.lock);
            g.bEntered = true;
            g.changed.notify_all();
            g.changed.wait(lock, [&] { return g.bRelease; });
            g.bReturned.store(true);
        },
        &gate);
    std::thread poster([=] { PostMessageA(hWnd, 2026, 1, 0); });
    {
        // Unregistering before the notifier is inside could make the post fail, and nothing would
        // be left to wait for.
        std::unique_lock<std::mutex> lock(gate.lock);
        gate.changed.wait(lock, [&] { return gate.bEntered; });
    }
    MSG msg{};
    // Empties the queue, so that the wait below cannot end by finding this message.
    ASSERT_TRUE(PeekMessageA(&msg, hWnd));

    std::atomic<bool> bSeenAtReturn{false};
    std::thread unregisterer(
        [&]
        {
            EXPECT_TRUE(UnregisterMessageWindow(hWnd));
            bSeenAtReturn.store(gate.bReturned.load());
        });
    // A wait on the window ends once the unregistration has begun.
    EXPECT_FALSE(WaitMessageA(&msg, hWnd, -1));
    {
        // Released only now, so the unregistration has met a notifier that is still running.
        std::lock_guard<std::mutex> lock(gate.lock);
        gate.bRelease = true;
    }
    gate.changed.notify_all();
    unregisterer.join();
    poster.join();
    EXPECT_TRUE(bSeenAtReturn.load());
}

} // namespace
