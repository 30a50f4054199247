// Signal dispositions a command-line tool inherits from whoever started it.
#pragma once

// Whether nSignal is ignored as the kernel has it, as nohup or a script's background job
// leaves SIGHUP and SIGINT. Read from /proc rather than sigaction(): a sanitizer's
// interception answers sigaction() from its own table, which knows nothing inherited.
bool SignalIgnored(int nSignal);
