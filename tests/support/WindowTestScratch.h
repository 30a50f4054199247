// A window test's own folder: the settings and the runtime directory (the single-instance
// lock) inside it, the working directory there, the application named as the receiver
// names itself, and a short generated recording to play.
#pragma once

#include "BeaconSignal.h"
#include "PrivateUserDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <string>

class CWindowTestScratch
{
public:
    // False when the folder cannot be made or entered.
    bool Prepare()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
        QCoreApplication::setApplicationName(QStringLiteral("Telvane"));
        return m_Dir.isValid() && UsePrivateUserDirs(m_Dir.path()) &&
               QDir::setCurrent(m_Dir.path());
    }

    QString Path() const { return m_Dir.path(); }
    QString FilePath(const QString& name) const { return m_Dir.filePath(name); }

    // Six seconds of the beacon's idle pattern as "pass.wav", written at the first call;
    // empty when it cannot be written.
    QString Recording()
    {
        if (m_Recording.isEmpty())
        {
            const QString path = m_Dir.filePath(QStringLiteral("pass.wav"));
            std::string error;
            if (WriteWavFile(path.toStdString(), SynthesizeBeacon({}, SBeaconOptions{}), 8000,
                             &error))
                m_Recording = path;
        }
        return m_Recording;
    }

private:
    QTemporaryDir m_Dir;
    QString m_Recording;
};
