// Where the two Reed-Solomon codewords lie in the 320-byte block: codeword j takes the
// data bytes j, j + 2, .. 254 + j, then the parity bytes 256 + j, 258 + j, .. 318 + j.
#pragma once

#include "CodedFrameFormat.h"

// Copies codeword j (160 bytes, data then parity) out of the block.
void GatherCodeword(const unsigned char* pBlock, int j, unsigned char* pWord);

// Writes codeword j back into its places in the block.
void ScatterCodeword(const unsigned char* pWord, int j, unsigned char* pBlock);
