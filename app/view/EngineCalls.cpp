/*
 * Runs blocking calls on a one-thread pool and brings each result back through a future watcher,
 * counting in m_nPending those not yet delivered.
 */
#include "EngineCalls.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

CEngineCalls::CEngineCalls(QObject* pParent) : QObject(pParent)
{
    m_Pool.setMaxThreadCount(1);
}

CEngineCalls::~CEngineCalls()
{
    m_Pool.waitForDone();
}

void CEngineCalls::Queue(std::function<int()> call, std::function<void(int)> done)
{
    // A child of this object: it goes with it, and with it the delivery of the result.
    auto* pWatcher = new QFutureWatcher<int>(this);
    connect(pWatcher, &QFutureWatcher<int>::finished, this,
            [this, pWatcher, done = std::move(done)]
            {
                const int nResult = pWatcher->result();
                pWatcher->deleteLater();
                --m_nPending;
                if (done)
                    done(nResult);
                // done may queue another call: the count then goes from 0 back to 1, so no false
                // follows the new true.
                if (m_nPending == 0)
                    emit BusyChanged(false);
            });
    if (m_nPending++ == 0)
        emit BusyChanged(true);
    // Set only after finished is connected, so even a call that ends at once is delivered.
    pWatcher->setFuture(QtConcurrent::run(&m_Pool, std::move(call)));
}

int CEngineCalls::RunHere(const std::function<int()>& call)
{
    WaitForIdle();
    return call();
}

void CEngineCalls::WaitForIdle()
{
    m_Pool.waitForDone();
}
