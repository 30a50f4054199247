// The stop signals of a command-line tool: which ones it takes, given what it inherited,
// and a thread of their own that waits for them.
#pragma once

#include <csignal>

// Whether nSignal is ignored as the kernel has it, as nohup or a script's background job
// leaves SIGHUP and SIGINT. Read from /proc rather than sigaction(): a sanitizer's
// interception answers sigaction() from its own table, which knows nothing inherited.
bool SignalIgnored(int nSignal);

// SIGINT and SIGTERM, and SIGHUP unless it was inherited ignored (nohup's stays ignored).
sigset_t StopSignals();

// Blocks signals in the calling thread, first thing in main so that every later thread
// inherits the mask, and calls onSignal for each that comes, on a thread that waits for
// them. A waiting thread rather than a handler: a handler may not run while the program is
// stuck in a write to a full pipe (a sanitizer's runtime defers it to the writer's next
// safe point, which never comes). False, with nothing blocked, when no thread could be made.
bool WaitForSignalsOnThread(const sigset_t& signals, void (*onSignal)(int));
