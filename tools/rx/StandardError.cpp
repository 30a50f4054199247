/*
 * Writes messages to standard error, where one atomic flag, usable from several threads, silences
 * Inform but not Warn or WarnAt.
 */
#include "StandardError.h"

#include "BlockPrinter.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<bool> g_bQuiet{false};
}

void SetQuiet(bool bQuiet)
{
    g_bQuiet.store(bQuiet);
}

bool Quiet()
{
    return g_bQuiet.load();
}

void Inform(const char* pszFormat, ...)
{
    // Tested once per call: a message already past this point is still written if the flag
    // changes.
    if (Quiet())
        return;
    va_list args;
    va_start(args, pszFormat);
    std::vfprintf(stderr, pszFormat, args);
    va_end(args);
}

void Warn(const std::string& text)
{
    std::fprintf(stderr, "quadrel-rx: %s\n", text.c_str());
}

void WarnAt(std::time_t tWhen, double dSeconds, const std::string& text)
{
    std::fprintf(stderr, "quadrel-rx: %s (at %.2f s): %s\n", UtcTimestamp(tWhen).c_str(), dSeconds,
                 text.c_str());
}
