// Where an export of the received data may not go: over a recording or a daily log, which
// an operator naming a file in a hurry could otherwise lose.
#pragma once

#include <QString>

namespace ExportTarget
{

// Why path must not be written by an export ("it is a recording", "it is a daily log"),
// or empty when it may be.
QString Refusal(const QString& path);

} // namespace ExportTarget
