// Whether the day's raw log can be written before any block comes: the file, when it
// exists, must open for appending; otherwise its folder must take a new file. Nothing is
// created or written. And whether a folder can take the logs at all, tried by making a file.
#pragma once

#include <QString>

#include <ctime>

namespace DayLogCheck
{

// The good blocks' log of tNow's UTC day in folder; empty when it can be written,
// otherwise "<full file name>: <reason>".
QString Problem(const QString& folder, std::time_t tNow);

// Why folder cannot take the logs (not a folder, no file can be made in it), found out by
// making and removing a file there; empty when it can.
QString FolderProblem(const QString& folder);

} // namespace DayLogCheck
