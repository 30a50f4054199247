// "Adj. Level": the desktop's recording-level mixer, shown on its input devices. The first
// mixer of the list that is installed is started; when none is, the operator is told which
// package to install.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace LevelMixer
{

struct SCommand
{
    QString program; // a full path
    QStringList arguments;
};

// The mixer that would be started, from the programs on PATH; an empty program when none.
SCommand Find();

// The package to install when no mixer is found.
QString MissingText();

// Starts the mixer detached; when none is installed or it cannot start, says so in a
// message box over pParent. True when a mixer was started.
bool Start(QWidget* pParent);

} // namespace LevelMixer
