// What quadrel-rx says on standard error besides its output: errors and warnings always,
// as "quadrel-rx: ..." lines; the rest (state changes, what it listens on, the radio's
// retunes, the run's totals) only without --quiet.
#pragma once

#include <ctime>
#include <string>

void SetQuiet(bool bQuiet);
bool Quiet();

// The formatted text, unless --quiet.
void Inform(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// "quadrel-rx: text"
void Warn(const std::string& text);

// "quadrel-rx: 2026-12-17T02:03:12Z (at 12.34 s): text": a warning about a moment of the
// input, with its time of reception and its place in the input.
void WarnAt(std::time_t tWhen, double dSeconds, const std::string& text);
