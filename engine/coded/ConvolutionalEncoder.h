// Encodes the 320 scrambled bytes, most significant bit first, then six zero tail bits,
// into 5132 code symbols (0 or 1) from the zero state.
#pragma once

#include "CodedFrameFormat.h"

void ConvolutionalEncode(const unsigned char* pBytes, unsigned char* pSymbols);
