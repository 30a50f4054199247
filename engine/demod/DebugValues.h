// The demodulator's three debug values, which fnGetDebugData hands out. Each is stored
// whole (atomic) because the worker writes while the host reads.
#pragma once

#include <atomic>

struct CDebugValues
{
    std::atomic<double> m_dFreqError{0.0}; // carrier loop's smoothed error S
    std::atomic<double> m_dUnused{0.0};    // nothing writes it; always 0.0
    std::atomic<int> m_nValue{0};          // timing slot, or the stop-time peak search result
};
