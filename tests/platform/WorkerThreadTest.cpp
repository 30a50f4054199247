/*
 * Checks the life of a CWinThread, from its suspended start to its exit code and the question of
 * who deletes it, and the signalling of CAutoResetEvent. The entry functions get a struct on the
 * test's own stack, through which they report back and, with SProbe, are held until the test sets
 * Release. That struct has to outlive the entry's last access to it.
 */
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{

struct SProbe
{
    std::atomic<int> nRuns{0};
    CAutoResetEvent Release;
    // Not atomic, so it has to be set before the thread is resumed.
    unsigned nExitCode = 0;
    std::atomic<bool> bDone{false}; // the entry no longer touches the probe
};

unsigned ProbeEntry(void* pParam)
{
    SProbe& probe = *static_cast<SProbe*>(pParam);
    ++probe.nRuns;
    // The time limit lets the thread end even if a test never sets the event.
    probe.Release.Wait(5000);
    // Copied before bDone is set: from then on the test may return and take the probe with it.
    const unsigned nExitCode = probe.nExitCode;
    probe.bDone.store(true);
    return nExitCode;
}

TEST(WorkerThread, RunsOnlyAfterResumeAndReportsItsExitCode)
{
    SProbe probe;
    probe.nExitCode = 4;
    CWinThread* pThread = CWinThread::BeginSuspended(&ProbeEntry, &probe);
    ASSERT_NE(pThread, nullptr);
    Sleep(50);
    EXPECT_EQ(probe.nRuns.load(), 0);

    pThread->Resume();
    unsigned nCode = 0;
    // The 50 ms also give the thread time to enter ProbeEntry, which the count of 1 below relies
    // on.
    EXPECT_FALSE(pThread->Wait(50)); // held by the event
    EXPECT_FALSE(pThread->GetExitCode(&nCode));
    EXPECT_EQ(probe.nRuns.load(), 1);

    probe.Release.Set();
    EXPECT_TRUE(pThread->Wait(5000));
    ASSERT_TRUE(pThread->GetExitCode(&nCode));
    EXPECT_EQ(nCode, 4u);
    delete pThread;
}

TEST(WorkerThread, ThreadReleasesItsOwnObjectWhenHandedOver)
{
    SProbe probe;
    CWinThread* pThread = CWinThread::BeginSuspended(&ProbeEntry, &probe);
    ASSERT_NE(pThread, nullptr);
    pThread->Resume();
    EXPECT_TRUE(pThread->ReleaseWhenEnded()); // still running: it is the thread's now
    probe.Release.Set();
    // Nothing to join or delete here; under a leak checker a lost object would show.
    while (!probe.bDone.load())
        Sleep(1);
    // bDone comes before the thread's return, so it still needs a moment to end and release its
    // object.
    Sleep(50);

    SProbe done;
    // Set before the thread exists: the event keeps the signal, so the entry's wait returns at
    // once.
    done.Release.Set();
    CWinThread* pEnded = CWinThread::BeginSuspended(&ProbeEntry, &done);
    pEnded->Resume();
    ASSERT_TRUE(pEnded->Wait(5000));
    EXPECT_FALSE(pEnded->ReleaseWhenEnded()); // already ended: the caller keeps it
    delete pEnded;
}

struct SSelfCheck
{
    CWinThread* pThread = nullptr; // set before the thread is resumed
    std::atomic<bool> bOnItself{false};
};

unsigned SelfCheckEntry(void* pParam)
{
    SSelfCheck& check = *static_cast<SSelfCheck*>(pParam);
    check.bOnItself.store(check.pThread->IsCallingThread());
    return 0;
}

TEST(WorkerThread, KnowsWhenItIsCalledOnItself)
{
    SSelfCheck check;
    // Starting suspended leaves time to store the pointer that SelfCheckEntry reads through check.
    check.pThread = CWinThread::BeginSuspended(&SelfCheckEntry, &check);
    ASSERT_NE(check.pThread, nullptr);
    EXPECT_FALSE(check.pThread->IsCallingThread());
    check.pThread->Resume();
    ASSERT_TRUE(check.pThread->Wait(5000));
    EXPECT_TRUE(check.bOnItself.load());
    EXPECT_FALSE(check.pThread->IsCallingThread());
    delete check.pThread;
}

TEST(AutoResetEvent, OneSetWakesOneWaitAndIsKeptUntilThen)
{
    CAutoResetEvent event;
    EXPECT_FALSE(event.Wait(10));
    event.Set();
    event.Set(); // not counted: still one wake
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(10));

    const auto start = std::chrono::steady_clock::now();
    std::thread setter(
        [&]
        {
            Sleep(50);
            event.Set();
        });
    // An EXPECT, not an ASSERT: returning here would destroy a thread that is still joinable,
    // which ends the program.
    EXPECT_TRUE(event.Wait(5000));
    // The lower bound stays 10 ms under the setter's sleep, to leave room for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    setter.join();
}

} // namespace
