// Which of the two alternating decision instants ends a bit, judged by the power of the
// whole-bit matched output there. At the right instant a bit's two halves are opposite and
// their difference carries the signal on every bit; at the other it pairs halves of two
// bits and carries it only where they did not reverse, half the power on average. The
// block framer learns the alignment from the idle bytes, which at the coded frames'
// signal-to-noise ratios rarely arrive without errors, so a coded-only stream can be read
// on the wrong instants for good; the power shows the right ones there too.
//
// The power is averaged per instant parity, as a plain mean at first and then
// exponentially over kSpan instants of each parity. The choice moves to the other parity
// only when its average exceeds the chosen one's by four standard deviations of the
// ratio's noise, so noise alone moves it about once in tens of thousands of spans.
#pragma once

class CBitAlignment
{
public:
    static constexpr int kSpan = 2048; // instants of each parity, about 5 s

    // Forgets the averages; bits end at the first instant taken, the third, ...
    void Reset();

    // Takes the whole-bit power of the next decision instant; true when a bit ends there.
    bool Take(double dPower);

private:
    double m_dAverage[2] = {};
    int m_nCount[2] = {}; // instants averaged, up to kSpan
    int m_nParity = 0;    // of the instant taken next
    int m_nChosen = 0;    // the parity whose instants end bits
};
