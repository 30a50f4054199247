/*
 * Tests the suffix first, then for a folder, and last the file's first four bytes, returning the
 * first reason found. A name ending in .WAV is thus refused even when no such file exists.
 */
#include "ExportTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ExportTarget
{

QString Refusal(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    static const QStringList kRecordings = {QStringLiteral("wav"), QStringLiteral("flac"),
                                            QStringLiteral("ogg"), QStringLiteral("oga"),
                                            QStringLiteral("opus")};
    static const QStringList kLogs = {QStringLiteral("raw"), QStringLiteral("coded")};
    if (kRecordings.contains(suffix))
        return QStringLiteral("it is named as a recording");
    if (kLogs.contains(suffix))
        return QStringLiteral("it is named as a daily log");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    // A recording under another name is known by its first bytes.
    QFile file(path);
    // A file that cannot be opened, such as one not there yet, gives no reason here, and one
    // shorter than four bytes matches none.
    if (file.open(QIODevice::ReadOnly))
    {
        const QByteArray head = file.read(4);
        if (head == "RIFF" || head == "fLaC" || head == "OggS")
            return QStringLiteral("it holds a recording");
    }
    return {};
}

} // namespace ExportTarget
