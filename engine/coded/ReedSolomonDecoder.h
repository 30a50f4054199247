// Errors-only decoder of the shortened (160,128) Reed-Solomon codewords: syndromes,
// Berlekamp-Massey, Chien search and Forney, correcting up to 16 wrong bytes.
#pragma once

#include "CodedFrameFormat.h"

enum class ERsDecodeStatus
{
    Ok,                      // no error, or every error corrected
    TooManyErrors,           // the error locator's degree exceeds 16
    RootCountMismatch,       // the locator has fewer roots in the field than its degree
    ErrorInVirtualZeros,     // a located error lies in the 95 left-out zero positions
    SyndromesAfterCorrection // the corrected word is still no codeword
};

// The 32 syndromes r(alpha^(11 (112 + i))) of a 160-byte word, data first, the first byte
// the coefficient of the highest power. All zero for a codeword.
void RsSyndromes(const unsigned char* pWord, unsigned char* pSyndromes);

// Decodes a 160-byte word in place. On Ok, *pnCorrected is the number of bytes corrected
// (0 .. 16); on any failure the word is left as it came and *pnCorrected is 0.
ERsDecodeStatus RsDecode(unsigned char* pWord, int* pnCorrected);
