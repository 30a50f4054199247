// The vector scope: a ring of the last eight data instants' differential products, each a
// pair (x, y) = (cross, dot) scaled to length 1000, for the host's phase display. A
// product too short to show (0.001 times its length at most 10) is marked (2, 2); the same
// threshold keeps such products from the carrier loop, which Show hands the scaled pair.
#pragma once

struct SScaledProduct
{
    bool bStrong;  // long enough for the scope and the carrier loop
    double dCross; // when strong: scaled to a pair of length 1000
    double dDot;
};

class CVectorScope
{
public:
    static constexpr int kInts = 16;

    CVectorScope() { Reset(); }

    // Fills the ring with 1; the write position stays where it is.
    void Reset();

    // Writes the next pair for a data instant's product.
    SScaledProduct Show(double dCross, double dDot);

    // The ring in storage order, not rotated to the newest pair.
    void Copy(int* pDst) const;
    // Where the next pair goes: even, 0 to 14.
    int Index() const { return m_nIndex; }

private:
    int m_nVector[kInts];
    int m_nIndex = 0;
};
