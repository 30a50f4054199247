// SIGTERM, SIGINT and SIGHUP (Ctrl+C in the starting terminal, the terminal closed, a
// session's log-out) close the receiver as its window's close box does, so the engine is
// stopped and writes its table and the window's placement is saved.
// The handler only writes a byte into a pipe; the event loop reads it and reports. The
// handlers go in before anything else (Catch), so that a signal during the start, before
// there is an event loop, waits in the pipe instead of killing the receiver.
#pragma once

#include <QObject>

class QSocketNotifier;

class CTerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers and their pipe, once; needs no Qt. A signal from then on is
    // reported by the instance made later, once its event loop runs.
    static bool Catch();

    // One instance per process; catches the signals if that was not done yet. The handlers
    // stay installed while it lives.
    explicit CTerminationSignals(QObject* pParent = nullptr);
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_pNotifier != nullptr; }

signals:
    void Received();

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
