/*
 * Decides by an flock which process is the first, and passes one-line requests to that process
 * over a local socket. The first calls Acquire and later Listen; another, whose Acquire returned
 * false, uses the Ask methods, which send a line and wait for the reply. OnConnection reads the
 * line on the first side, emits the signals and answers. The open descriptor in m_nLockFd is what
 * holds the lock.
 */
#include "SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

const char kShowRequest[] = "show\n";
// "play ", the recording's absolute path percent-encoded, a newline.
const char kPlayRequest[] = "play ";
const char kShowAnswer[] = "ok\n";

} // namespace

CSingleInstance::CSingleInstance(const QString& name, QObject* pParent)
    : QObject(pParent), m_Name(name),
      m_Dir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
{
}

CSingleInstance::~CSingleInstance()
{
    // The server closes while the lock is still held, so its clean-up cannot touch the socket of
    // the next holder.
    delete m_pServer;
    m_pServer = nullptr;
    if (m_nLockFd >= 0)
        ::close(m_nLockFd); // the kernel drops the lock with it, also when the process dies
    m_nLockFd = -1;
}

QString CSingleInstance::SocketPath() const
{
    return m_Dir + QLatin1Char('/') + m_Name + QStringLiteral(".socket");
}

bool CSingleInstance::Acquire()
{
    if (m_nLockFd >= 0)
        return true;
    const QByteArray lockPath =
        (m_Dir + QLatin1Char('/') + m_Name + QStringLiteral(".lock")).toLocal8Bit();
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which could otherwise hold
    // the lock after this process has ended.
    const int nFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFd < 0)
    {
        std::fprintf(stderr, "telvane: cannot open %s; not checking for another instance\n",
                     lockPath.constData());
        return true;
    }
    // LOCK_NB makes a taken lock fail at once instead of blocking the start.
    if (::flock(nFd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(nFd);
        return false;
    }
    m_nLockFd = nFd;
    return true;
}

bool CSingleInstance::AskFirstToShow(int nTimeoutMs) const
{
    return Ask(kShowRequest, nTimeoutMs);
}

bool CSingleInstance::AskFirstToPlay(const QString& path, int nTimeoutMs) const
{
    const QByteArray absolute = QFileInfo(path).absoluteFilePath().toUtf8();
    // Percent-encoding keeps the request on one line even if the file name holds a newline, which
    // becomes %0A.
    return Ask(kPlayRequest + absolute.toPercentEncoding() + '\n', nTimeoutMs);
}

bool CSingleInstance::Ask(const QByteArray& request, int nTimeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    // The timeout applies to each of the three waits separately, so 2000 ms can add up to about 6
    // seconds.
    if (!socket.waitForConnected(nTimeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(nTimeoutMs) || !socket.waitForReadyRead(nTimeoutMs))
        return false;
    return socket.readAll() == kShowAnswer;
}

bool CSingleInstance::Listen()
{
    if (m_pServer)
        return true;
    // Only the holder of the lock gets here, so a socket file left by a crash is stale.
    QLocalServer::removeServer(SocketPath());
    auto* pServer = new QLocalServer(this);
    pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!pServer->listen(SocketPath()))
    {
        std::fprintf(stderr, "telvane: cannot listen on %s: %s\n",
                     SocketPath().toLocal8Bit().constData(),
                     pServer->errorString().toLocal8Bit().constData());
        // m_pServer is still null here, so a later call can try again.
        delete pServer;
        return false;
    }
    m_pServer = pServer;
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
    return true;
}

void CSingleInstance::OnConnection()
{
    // One newConnection may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection())
    {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        connect(pSocket, &QLocalSocket::readyRead, this,
                [this, pSocket]
                {
                    // A line may arrive in pieces; nothing is consumed before its newline is
                    // there, and the next readyRead looks again.
                    if (!pSocket->canReadLine())
                        return;
                    const QByteArray line = pSocket->readLine();
                    if (line == kShowRequest || line.startsWith(kPlayRequest))
                    {
                        // Directly connected slots run before the answer is written, so their time
                        // counts against the asker's timeout.
                        emit ShowRequested();
                        // sizeof includes the terminating zero, so mid(5) starts right after "play
                        // "; trimmed then drops the newline.
                        if (line.startsWith(kPlayRequest))
                            emit PlayRequested(QString::fromUtf8(QByteArray::fromPercentEncoding(
                                line.mid(qsizetype(sizeof kPlayRequest) - 1).trimmed())));
                        pSocket->write(kShowAnswer);
                        pSocket->flush();
                    }
                    // An unknown request is cut off without an answer, and Ask returns false.
                    pSocket->disconnectFromServer();
                });
    }
}
