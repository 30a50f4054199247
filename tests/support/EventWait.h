// Waits for what a test cannot schedule (a child program's readiness, its output) as it
// comes: no fixed short deadline that a loaded machine or a sanitizer build can miss, but
// one generous bound for the whole test; a wait still open when it has passed fails.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

class CEventWait
{
public:
    explicit CEventWait(std::chrono::seconds bound = std::chrono::seconds(120))
        : m_deadline(std::chrono::steady_clock::now() + bound)
    {
    }

    // True as soon as done() is; false when the bound passes first.
    bool Until(const std::function<bool()>& done) const
    {
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= m_deadline)
                return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::chrono::steady_clock::time_point Deadline() const { return m_deadline; }

private:
    std::chrono::steady_clock::time_point m_deadline;
};
