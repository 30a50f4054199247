#include "ProgramName.h"

#include "quadrel.h"

namespace ProgramName
{

QString VersionText(int nHundredths)
{
    // Not printf: its decimal point follows the locale, and the text is always "0.16".
    return QString::number(nHundredths * 0.01, 'f', 2);
}

QString WithVersion()
{
    return QStringLiteral("Telvane ") + VersionText(fnGetDLLVersion());
}

} // namespace ProgramName
