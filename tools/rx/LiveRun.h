// The sound card through the engine's exports, as the desktop receiver runs it, until a
// stop is requested or capture stops.
#pragma once

#include "RxOptions.h"

// The process's exit status.
int RunLive(const SOptions& options);
