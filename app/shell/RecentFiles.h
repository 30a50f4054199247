// The recent-file list in the settings: section "Recent File List", entries File1 (the
// newest) to File10.
#pragma once

#include <QStringList>

namespace RecentFiles
{

constexpr int kMaxFiles = 10;

QStringList Read();

// Puts path at the front; an entry already in the list moves there; the oldest beyond
// kMaxFiles drops out.
void Add(const QString& path);

} // namespace RecentFiles
