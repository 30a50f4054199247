// How long the desktop receiver's user-interface thread stays away from its event loop
// while it plays a long recording in another format (converted to 8 kHz first) and while
// Start and Stop are pressed. Two measures: the longest handling of one event
// (QApplication::notify timed at the outermost level, the operator's button presses
// included), and the longest gap between two ticks of a 1 ms timer less its interval.
// Run on the offscreen platform; the sound card is ALSA reading silence from a FIFO.
// Usage: bench_gui_responsiveness RECORDING [START_STOP_CYCLES]
#include "AlsaFifoDevice.h"
#include "MainFrame.h"
#include "SilenceFeeder.h"
#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The longest stretch of one kind of work, with what it was.
struct SLongest
{
    double dMs = 0.0;
    std::string what;

    void Take(double dNewMs, const std::string& newWhat)
    {
        if (dNewMs > dMs)
        {
            dMs = dNewMs;
            what = newWhat;
        }
    }
};

// The receiver's class (and its owner's), and the event's type.
std::string Describe(const QObject* pReceiver, const QEvent* pEvent)
{
    std::string what = pReceiver->metaObject()->className();
    if (const QObject* pParent = pReceiver->parent())
        what += std::string(" in ") + pParent->metaObject()->className();
    return what + ", event type " + std::to_string(static_cast<int>(pEvent->type()));
}

class CTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (m_nDepth > 0)
            return QApplication::notify(pReceiver, pEvent);
        ++m_nDepth;
        const Clock::time_point start = Clock::now();
        const bool bResult = QApplication::notify(pReceiver, pEvent);
        const double dMs = Ms(Clock::now() - start);
        --m_nDepth;
        if (dMs > m_Event.dMs)
            m_Event.Take(dMs, Describe(pReceiver, pEvent));
        return bResult;
    }

    // What the operator does, from outside any event: timed as an event of its own.
    void Act(const char* pszWhat, const std::function<void()>& action)
    {
        const Clock::time_point start = Clock::now();
        action();
        m_Event.Take(Ms(Clock::now() - start), pszWhat);
    }

    SLongest m_Event;

private:
    int m_nDepth = 0;
};

// Ticks every millisecond and keeps the longest gap beyond that.
class CWatchdog
{
public:
    CWatchdog()
    {
        m_Timer.setTimerType(Qt::PreciseTimer);
        m_Timer.setInterval(1);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Tick(); });
        m_Timer.start();
        m_Last = Clock::now();
    }

    void Reset()
    {
        m_Gap = SLongest{};
        m_Last = Clock::now();
    }

    SLongest m_Gap;

private:
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        m_Gap.Take(Ms(now - m_Last) - 1.0, "between timer ticks");
        m_Last = now;
    }

    QTimer m_Timer;
    Clock::time_point m_Last;
};

// Runs the event loop until done() or nTimeoutMs; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int nTimeoutMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!done())
    {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void Spin(int nMs)
{
    WaitUntil([] { return false; }, nMs);
}

void Report(const char* pszPhase, const CTimedApplication& app, const CWatchdog& watchdog)
{
    std::printf("%s\n  longest event handling: %7.1f ms (%s)\n  longest timer gap:      %7.1f ms\n",
                pszPhase, app.m_Event.dMs, app.m_Event.what.c_str(), watchdog.m_Gap.dMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s RECORDING [START_STOP_CYCLES]\n", argv[0]);
        return 2;
    }
    const QString recording = QString::fromLocal8Bit(argv[1]);
    const int nCycles = argc > 2 ? std::atoi(argv[2]) : 10;
    CAlsaFifoDevice capture;
    CSilenceFeeder silence(capture.FifoPath());
    if (!capture.IsReady() || !silence.IsOpen())
    {
        std::fprintf(stderr, "cannot set up the capture FIFO\n");
        return 1;
    }
    CTimedApplication app(argc, argv);
    CTelvaneDoc doc;
    CMainFrame frame(&doc);
    frame.FitToView();
    CTelvaneView* pView = frame.View();
    if (CTelvaneView::StartFailed(pView->OnInitialUpdate()))
    {
        std::fprintf(stderr, "the receiver did not start on the sound card\n");
        return 1;
    }
    frame.show();
    Spin(1000);
    CWatchdog watchdog;
    auto* pStart = pView->findChild<QPushButton*>(QStringLiteral("start"));
    auto* pStop = pView->findChild<QPushButton*>(QStringLiteral("stop"));
    auto idle = [&] { return pStart->isEnabled() && pStop->isEnabled(); };

    // Play Recording: the conversion, the start of the recording, 3 s of playing.
    app.m_Event = SLongest{};
    watchdog.Reset();
    bool bStarted = false, bPlaying = false;
    QObject::connect(pView, &CTelvaneView::RecordingStarted,
                     [&](bool bOk)
                     {
                         bStarted = true;
                         bPlaying = bOk;
                     });
    const Clock::time_point playStart = Clock::now();
    app.Act("Play Recording", [&] { pView->PlayRecording(recording); });
    if (!WaitUntil([&] { return bStarted; }, 600000) || !bPlaying)
    {
        std::fprintf(stderr, "the recording did not start playing\n");
        return 1;
    }
    const double dPlayMs = Ms(Clock::now() - playStart);
    Spin(3000);
    char szPhase[160];
    std::snprintf(
        szPhase, sizeof szPhase,
        "Play Recording (converted and started in %.1f s, then played for 3 s):", dPlayMs / 1000.0);
    Report(szPhase, app, watchdog);

    // Stop and Start, each pressed as soon as the buttons are enabled again, then 0.5 s.
    app.m_Event = SLongest{};
    watchdog.Reset();
    double dLongestCallMs = 0.0;
    for (int n = 0; n < nCycles; ++n)
        for (QPushButton* pButton : {pStop, pStart})
        {
            const Clock::time_point start = Clock::now();
            app.Act(pButton == pStop ? "Stop pressed" : "Start pressed", [&] { pButton->click(); });
            if (!WaitUntil(idle, 20000))
            {
                std::fprintf(stderr, "the engine call did not end\n");
                return 1;
            }
            dLongestCallMs = std::max(dLongestCallMs, Ms(Clock::now() - start));
            Spin(500);
        }
    std::snprintf(szPhase, sizeof szPhase,
                  "Stop and Start, %d times each (longest engine call %.0f ms, on its worker):",
                  nCycles, dLongestCallMs);
    Report(szPhase, app, watchdog);
    return 0;
}
