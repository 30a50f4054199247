/*
 * Checks the field's powers, logarithms, products and quotients, the last two over the full range
 * of operands against a multiplication that uses no tables.
 */
#include "coded/GaloisField.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Shift-and-add multiplication modulo x^8 + x^7 + x^2 + x + 1, apart from the tables.
unsigned ReferenceMul(unsigned a, unsigned b)
{
    unsigned nProduct = 0;
    while (b != 0)
    {
        if (b & 1)
            nProduct ^= a;
        b >>= 1;
        a <<= 1;
        // Bit 8 means the degree reached 8; the XOR clears it and folds in the rest, so 0x80
        // doubled is 0x100 ^ 0x187 = 0x87.
        if (a & 0x100)
            a ^= 0x187;
    }
    return nProduct;
}

} // namespace

TEST(GaloisField, AlphaGeneratesEveryNonZeroElement)
{
    std::set<unsigned> seen;
    for (int i = 0; i < 255; ++i)
    {
        const unsigned char x = GfPower(i);
        seen.insert(x);
        EXPECT_EQ(GfLog(x), i);
    }
    EXPECT_EQ(seen.size(), 255u);
    EXPECT_EQ(seen.count(0), 0u);
    // Exponents wrap modulo 255, negative ones included, so -1 means 254.
    EXPECT_EQ(GfPower(255), 1);
    EXPECT_EQ(GfPower(-1), GfPower(254));
    EXPECT_EQ(GfPower(8), 0x87); // alpha^8 reduced by the field polynomial
}

TEST(GaloisField, ProductsAndQuotientsMatchShiftAndAdd)
{
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
        {
            const unsigned char nProduct =
                GfMul(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
            ASSERT_EQ(nProduct, ReferenceMul(a, b)) << a << " * " << b;
            // Zero has no inverse, so it is left out as a divisor.
            if (b != 0)
            {
                ASSERT_EQ(GfDiv(nProduct, static_cast<unsigned char>(b)), a) << a << " / " << b;
            }
        }
}
