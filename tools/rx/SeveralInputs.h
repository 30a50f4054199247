// quadrel-rx a.wav b.flac ...: each input decoded in turn as a run of its own, each
// summarised; with --json every line names its input, in text a header line
// "==> a.wav <==" goes before each input's blocks. A stop signal ends the input being
// decoded and the rest are left.
#pragma once

#include "RxOptions.h"

// The worst of the runs' exit statuses.
int DecodeEachInput(const SOptions& options);
