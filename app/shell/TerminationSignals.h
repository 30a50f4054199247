// SIGTERM, SIGINT and SIGHUP (Ctrl+C in the starting terminal, the terminal closed, a
// session's log-out) close the receiver as its window's close box does, so the engine is
// stopped and writes its table and the window's placement is saved.
// The handler only writes a byte into a pipe; the event loop reads it and reports.
#pragma once

#include <QObject>

class QSocketNotifier;

class CTerminationSignals : public QObject
{
    Q_OBJECT

public:
    // One instance per process; the handlers stay installed while it lives.
    explicit CTerminationSignals(QObject* pParent = nullptr);
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_pNotifier != nullptr; }

signals:
    void Received();

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
