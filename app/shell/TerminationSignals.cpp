/*
 * Turns process signals into a Qt signal through a pipe. Catch creates the pipe and installs the
 * handler, the object watches the read end and emits Received, and the destructor undoes both. A
 * non-negative g_nPipe[0] marks the pipe as open.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int g_nPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int /*nSignal*/)
{
    // write is allowed inside a signal handler; emitting a Qt signal is not.
    const char byte = 1;
    // Nothing to do about a full pipe: a wake-up is already waiting.
    [[maybe_unused]] const ssize_t nWritten = ::write(g_nPipe[1], &byte, 1);
}

} // namespace

bool CTerminationSignals::Catch()
{
    if (g_nPipe[0] >= 0)
        return true;
    // The pipe must exist before the handlers use it. O_NONBLOCK stops a full pipe from blocking
    // the handler and lets the read loop end on an empty one.
    if (::pipe2(g_nPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int nSignal : kSignals)
        ::sigaction(nSignal, &action, nullptr);
    return true;
}

CTerminationSignals::CTerminationSignals(QObject* pParent) : QObject(pParent)
{
    if (!Catch())
        return;
    // A byte written before the loop runs is there when it does.
    m_pNotifier = new QSocketNotifier(g_nPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this,
            [this]
            {
                char buffer[16];
                // Draining merges several waiting signals into one Received.
                while (::read(g_nPipe[0], buffer, sizeof buffer) > 0)
                {
                }
                emit Received();
            });
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_pNotifier)
        return;
    // The default actions return before the pipe closes, so OnSignal never meets a closed
    // descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : kSignals)
        ::sigaction(nSignal, &action, nullptr);
    delete m_pNotifier;
    m_pNotifier = nullptr;
    ::close(g_nPipe[0]);
    ::close(g_nPipe[1]);
    g_nPipe[0] = g_nPipe[1] = -1;
}
