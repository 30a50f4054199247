// Differential detection over one bit: each bit spans two half-bit decision instants, and
// the product of the current bit's two samples with the conjugates of the previous bit's
// shows the phase change from bit to bit. A reversal, the sign of a 1, makes its real
// part (dot) negative.
#pragma once

struct SDifferentialProduct
{
    double dDot;   // real part: negative when the phase reversed
    double dCross; // imaginary part: the rotation's sine times the length
    // The real part of (s0 - s1) conj(s2 - s3): each bit's two opposite halves combined
    // before the comparison, negative when the phase reversed. With noise the halves'
    // sum is twice as clean as either half, so at low signal-to-noise ratios this is the
    // better decision variable; the block framing keeps dDot.
    double dWholeBitDot;
    // The newest bit's two halves combined, s0 - s1: its complex matched output, the
    // input of detectors that track the carrier's phase instead of comparing bits.
    double dWholeBitI;
    double dWholeBitQ;
};

class CDifferentialDetector
{
public:
    // Forgets the samples of the last four instants.
    void Reset();

    // Takes the baseband sample of the next decision instant; returns s0 conj(s2) +
    // s1 conj(s3) over it (s0) and the three instants before.
    SDifferentialProduct Detect(double dI, double dQ);

private:
    double m_dI[4] = {}; // [0] the newest
    double m_dQ[4] = {};
};
