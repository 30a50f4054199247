// The engine's calls that wait (a start waits for the worker's first report, a stop for
// the worker's end), made away from the user-interface thread so that its event loop
// goes on: each runs on a thread of its own, one at a time in the order asked, since the
// engine takes no two starts or stops at once. Each result comes back to the
// user-interface thread.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

class CEngineCalls : public QObject
{
    Q_OBJECT

public:
    explicit CEngineCalls(QObject* pParent = nullptr);
    // Waits for the calls asked for; their results are not delivered any more.
    ~CEngineCalls() override;

    // Queues call; done then gets its result on this object's thread, unless this object
    // is gone by then.
    void Queue(std::function<int()> call, std::function<void(int)> done = {});
    // Runs call on the calling thread once every queued call has run (not delivered):
    // for the start before the window shows, whose answer decides whether it shows.
    int RunHere(const std::function<int()>& call);
    // Waits until every queued call has run; their results come later, as events.
    void WaitForIdle();
    // Calls queued whose result has not been delivered yet.
    bool IsBusy() const { return m_nPending > 0; }

signals:
    void BusyChanged(bool bBusy);

private:
    QThreadPool m_Pool;
    int m_nPending = 0;
};
