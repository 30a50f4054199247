#include "quadrel_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(MessageWindow, PostsArriveInOrderAndOnlyForRegisteredWindows)
{
    HWND hWnd = RegisterMessageWindow();
    HWND hOther = RegisterMessageWindow();
    ASSERT_NE(hWnd, nullptr);
    ASSERT_NE(hWnd, hOther);

    for (unsigned n = 0; n < 5; ++n)
        EXPECT_TRUE(PostMessageA(hWnd, 2024 + n, n, -static_cast<LPARAM>(n)));
    MSG msg;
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
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(~uintptr_t(0)), 2024, 0, 0));

    // A handle is never handed out twice, so a late post cannot reach a newcomer.
    HWND hNew = RegisterMessageWindow();
    EXPECT_NE(hNew, hWnd);
    EXPECT_FALSE(PostMessageA(hWnd, 2024, 0, 0));
    UnregisterMessageWindow(hNew);
    UnregisterMessageWindow(hOther);
}

TEST(MessageWindow, ConcurrentPostersKeepTheirOwnOrderAndWakeWaiter)
{
    std::atomic<int> nNotified{0};
    HWND hWnd = RegisterMessageWindow([&] { ++nNotified; });
    const int kThreads = 4, kEach = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [=]
            {
                for (int n = 0; n < kEach; ++n)
                    PostMessageA(hWnd, 2025, static_cast<WPARAM>(t), n);
            });

    std::vector<LPARAM> last(kThreads, -1);
    int nReceived = 0;
    MSG msg;
    while (nReceived < kThreads * kEach && WaitMessageA(&msg, hWnd, 5000))
    {
        ASSERT_EQ(msg.lParam, last[msg.wParam] + 1);
        last[msg.wParam] = msg.lParam;
        ++nReceived;
    }
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(nReceived, kThreads * kEach);
    EXPECT_EQ(nNotified.load(), kThreads * kEach);
    UnregisterMessageWindow(hWnd);
}

TEST(MessageWindow, WaitEndsOnTimeoutAndOnUnregistration)
{
    HWND hWnd = RegisterMessageWindow();
    MSG msg;
    EXPECT_FALSE(WaitMessageA(&msg, hWnd, 20));

    std::thread closer(
        [=]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            UnregisterMessageWindow(hWnd);
        });
    EXPECT_FALSE(WaitMessageA(&msg, hWnd, -1));
    closer.join();
}

} // namespace
