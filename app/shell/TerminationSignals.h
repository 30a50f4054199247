// SIGTERM and SIGINT (Ctrl+C in the starting terminal, a session's log-out) close the
// receiver as its window's close box does, so the engine is stopped and writes its table.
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
