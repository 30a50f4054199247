// One receiver per user session. The first instance holds a lock on a file in the user's
// runtime directory and, once its window is shown, listens on a local socket of the same
// name; a later instance finds the lock taken, asks the first through the socket to bring
// its window forward (and to play the recording it was started with), and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class CSingleInstance : public QObject
{
    Q_OBJECT

public:
    // name names the lock and the socket in $XDG_RUNTIME_DIR.
    explicit CSingleInstance(const QString& name, QObject* pParent = nullptr);
    ~CSingleInstance() override;

    // True when no other instance holds the lock (this one now holds it until it ends),
    // and when the lock cannot be taken at all, so that a broken runtime directory never
    // keeps the receiver from starting.
    bool Acquire();

    // A later instance: asks the first one to show its window. False when the first one
    // does not answer (its window is not up yet).
    bool AskFirstToShow(int nTimeoutMs = 2000) const;
    // A later instance started with a recording: asks the first one to show its window and
    // play path (made absolute here, since the first works in another folder).
    bool AskFirstToPlay(const QString& path, int nTimeoutMs = 2000) const;

    // The first instance, once its window is shown: answers later instances.
    bool Listen();

    QString SocketPath() const;

signals:
    // A later instance wants this one's window in front.
    void ShowRequested();
    // A later instance wants this one to play the recording at path (absolute).
    void PlayRequested(const QString& path);

private:
    void OnConnection();
    // Sends request, one line, and waits for the first instance's answer.
    bool Ask(const QByteArray& request, int nTimeoutMs) const;

    QString m_Name;
    QString m_Dir;
    int m_nLockFd = -1;
    QLocalServer* m_pServer = nullptr;
};
