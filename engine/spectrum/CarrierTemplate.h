// The carrier template the AFC search correlates against, and the process-wide
// table of the search's correlations that the engine dumps at each stop.
#pragma once

constexpr int kCarrierTemplateLength = 200;

// Indexed by start bin 0 to 230; the search fills 13 to 229, the rest stay 0.
constexpr int kAfcTableLength = 231;
constexpr int kAfcFirstStartBin = 13;
constexpr int kAfcLastStartBin = 229;

// kCarrierTemplateLength constant values.
const double* CarrierTemplate();

// The table itself, for the search that writes it. Callers serialise every access
// (the engine lock): the search and the dump may run on different threads.
double* AfcCorrelationTable();

// Copies all kAfcTableLength entries into pOut.
void CopyAfcCorrelationTable(double* pOut);
