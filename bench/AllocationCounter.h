// Counts every allocation through the global operator new, so a benchmark can show
// that a hot path allocates nothing.
#pragma once

#include <cstddef>

std::size_t AllocationCount();
