#include "ReedSolomonEncoder.h"

void RsParity(const unsigned char* pMessage, int nLength, unsigned char* pParity)
{
    // The remainder of m(x) x^32 divided by g(x), one message byte at a time.
    std::array<unsigned char, kRsParityBytes> remainder{};
    for (int n = 0; n < nLength; ++n)
    {
        const unsigned char nFeedback = static_cast<unsigned char>(pMessage[n] ^ remainder[0]);
        for (int i = 0; i + 1 < kRsParityBytes; ++i)
            remainder[i] = static_cast<unsigned char>(remainder[i + 1] ^
                                                      GfMul(nFeedback, kRsGenerator[i + 1]));
        remainder[kRsParityBytes - 1] = GfMul(nFeedback, kRsGenerator[kRsParityBytes]);
    }
    for (int i = 0; i < kRsParityBytes; ++i)
        pParity[i] = remainder[i];
}
