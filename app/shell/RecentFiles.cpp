/*
 * Keeps file paths, newest first, in numbered settings entries; an addition rewrites the whole
 * list.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

const char kSection[] = "Recent File List";

// Names count from 1: index 0 gives File1, index 9 File10.
QString EntryName(int nIndex)
{
    return QStringLiteral("File%1").arg(nIndex + 1);
}

} // namespace

namespace RecentFiles
{

QStringList Read()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kSection));
    QStringList files;
    for (int i = 0; i < kMaxFiles; ++i)
    {
        const QString path = settings.value(EntryName(i)).toString();
        if (!path.isEmpty())
            files.append(path);
    }
    return files;
}

void Add(const QString& path)
{
    // removeAll compares text, so the path must be absolute to match its earlier entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Read();
    files.removeAll(absolute);
    files.prepend(absolute);
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kSection));
    // Slots past the end of a short list are removed, so no old entry lingers there.
    for (int i = 0; i < kMaxFiles; ++i)
    {
        if (i < files.size())
            settings.setValue(EntryName(i), files[i]);
        else
            settings.remove(EntryName(i));
    }
}

} // namespace RecentFiles
