// The carrier template the AFC search correlates against, and the shape of the table
// of the search's correlations that each analyser keeps (the engine dumps its own at
// each stop).
#pragma once

constexpr int kCarrierTemplateLength = 200;

// Indexed by start bin 0 to 230; the search fills 13 to 229, the rest stay 0.
constexpr int kAfcTableLength = 231;
constexpr int kAfcFirstStartBin = 13;
constexpr int kAfcLastStartBin = 229;

// kCarrierTemplateLength constant values.
const double* CarrierTemplate();
