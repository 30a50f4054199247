// Keeps a Qt test program's settings and its runtime directory (the single-instance lock
// and socket) in a temporary directory of its own, away from the user's and from test
// programs running beside it.
#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

#include <cstdlib>

inline bool UsePrivateUserDirs(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    const QString runtime = root + QStringLiteral("/runtime");
    if (!QDir().mkpath(config) || !QDir().mkpath(runtime))
        return false;
    // Qt accepts a runtime directory only when no one else may enter it.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    return true;
}
