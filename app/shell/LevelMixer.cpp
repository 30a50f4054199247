/*
 * Start asks Find for the first installed mixer of kMixers and launches it as a process of its
 * own, which goes on when this program ends; both ways of failing end in a message box and false.
 */
#include "LevelMixer.h"

#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

namespace
{

struct SMixer
{
    const char* pszProgram;
    QStringList arguments;
};

// Most wanted first; each opened where the capture levels are.
const SMixer kMixers[] = {
    {"pavucontrol", {QStringLiteral("--tab=4")}},    // PulseAudio and PipeWire: Input Devices
    {"pavucontrol-qt", {QStringLiteral("--tab=4")}}, // its Qt twin takes the same option
    {"pwvucontrol", {}},
    {"qasmixer", {}},
    {"gnome-alsamixer", {}},
};

} // namespace

namespace LevelMixer
{

SCommand Find()
{
    // The array's order is the preference: with pavucontrol and qasmixer both installed,
    // pavucontrol is returned.
    for (const SMixer& mixer : kMixers)
    {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(mixer.pszProgram));
        if (!path.isEmpty())
            return {path, mixer.arguments};
    }
    return {};
}

QString MissingText()
{
    return QStringLiteral("No recording-level mixer is installed.\n\n"
                          "Install the package \"pavucontrol\" (for example with\n"
                          "\"sudo apt install pavucontrol\") to set the input level here.");
}

bool Start(QWidget* pParent)
{
    const SCommand command = Find();
    // An empty program is Find's sign that nothing on the list is installed.
    if (command.program.isEmpty())
    {
        QMessageBox::information(pParent, QStringLiteral("Adj. Level"), MissingText());
        return false;
    }
    // Success means only that the process was started, not that its window has opened.
    if (!QProcess::startDetached(command.program, command.arguments))
    {
        QMessageBox::warning(pParent, QStringLiteral("Adj. Level"),
                             QStringLiteral("Cannot start %1.").arg(command.program));
        return false;
    }
    return true;
}

} // namespace LevelMixer
