// The program's one name and version, alike in the title, the status bar and the About
// box. The version is the engine's that runs: the build gives the program and the engine
// the same one.
#pragma once

#include <QString>

namespace ProgramName
{

// "0.16" for a version of 16 hundredths.
QString VersionText(int nHundredths);
// "Telvane 0.16".
QString WithVersion();

} // namespace ProgramName
