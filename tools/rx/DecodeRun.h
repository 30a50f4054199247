// A recording, standard input or UDP datagrams, decoded pass by pass on the calling thread
// until the input ends or a stop is requested.
#pragma once

#include "RxOptions.h"

// The process's exit status.
int RunDecode(const SOptions& options);
