// Silence for CAlsaFifoDevice, for tests and benchmarks that run the engine live.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A sound card that hears nothing: silence into the capture FIFO at the pace of the air,
// so the engine runs as it would on a quiet receiver and stops at once when asked. Writes
// that would block while the engine is stopped are dropped.
class CSilenceFeeder
{
public:
    explicit CSilenceFeeder(const std::string& fifo)
        : m_nFd(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)),
          m_Thread([this] { Run(); })
    {
    }

    ~CSilenceFeeder()
    {
        m_bStop.store(true);
        m_Thread.join();
        if (m_nFd >= 0)
            ::close(m_nFd);
    }

    bool IsOpen() const { return m_nFd >= 0; }

private:
    void Run()
    {
        const std::vector<char> pass(2 * 2048, 0);
        while (!m_bStop.load())
        {
            if (m_nFd >= 0 && ::write(m_nFd, pass.data(), pass.size()) < 0)
            {
                // Full while nobody captures: the air goes on without us.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(256));
        }
    }

    int m_nFd;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};
