/*
 * Tests write access by trying the file system and stops at the first obstacle, returned in words
 * with the system's own reason where there is one.
 */
#include "DayLogCheck.h"

#include "RawLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString Reason(int nError)
{
    return QString::fromLocal8Bit(std::strerror(nError));
}

} // namespace

QString DayLogCheck::FolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    // Permissions do not tell it all (a read-only file system, or the superuser's rights
    // where the kernel refuses new files): a file is made.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".telvane-probe-XXXXXX")));
    // QTemporaryFile fills in the XXXXXX to get an unused name and removes the file when probe
    // goes out of scope, on either return.
    if (!probe.open())
        return QStringLiteral("no file can be made in it: %1").arg(probe.errorString());
    return QString();
}

QString DayLogCheck::Problem(const QString& folder, std::time_t tNow)
{
    const std::string name = RawLog::FileName(true, tNow);
    const QString path = QDir(folder).absoluteFilePath(QString::fromStdString(name));
    if (name.empty())
        return QStringLiteral("%1: the date cannot be told").arg(path);
    const QByteArray file = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(file.constData(), &info) == 0)
    {
        // Without O_CREAT or O_TRUNC the contents stay as they are, and a file that vanishes after
        // stat is reported, not created.
        const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("%1: %2").arg(path, Reason(errno));
        ::close(fd);
        return QString();
    }
    // ENOENT alone lets the check go on, as the day's file may not exist yet. A missing folder
    // gives it too, and access below then reports that.
    if (errno != ENOENT)
        return QStringLiteral("%1: %2").arg(path, Reason(errno));
    const QByteArray directory = QFile::encodeName(QDir(folder).absolutePath());
    // A new entry in a directory takes both write and search permission.
    if (::access(directory.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1: %2").arg(path, Reason(errno));
    return QString();
}
