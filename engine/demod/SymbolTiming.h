// Symbol timing on half-bit periods of 1.25 ms (10 samples at 8000 samples/s): a smoothed
// energy for each of the 10 sample slots of a period, one decision instant per period at
// the sampling slot, and the sampling slot moved to the slot of highest energy, but only
// half a period away from where it samples.
#pragma once

class CSymbolTiming
{
public:
    static constexpr int kSlots = 10;
    // Two decision instants are never closer than this many samples (and never farther
    // apart than 15): the sampling slot moves only half a period away from itself.
    static constexpr int kMinInstantSpacing = 6;

    // Zeroes the clock, the energies and the three slots.
    void Reset();

    // Takes the next filtered baseband sample; true when it is a decision instant, which
    // is then taken at SampleSlot().
    bool Advance(double dI, double dQ);

    int SampleSlot() const { return m_nSampleSlot; }
    int BestSlot() const { return m_nBestSlot; }
    // The slot of the next sample.
    int Slot() const { return m_nSlot; }
    // Seconds since the last period boundary.
    double Clock() const { return m_dTimingClock; }
    double Energy(int nSlot) const { return m_dEnergy[nSlot]; }

private:
    // The clock's step; set once, it does not follow the sample rate.
    double m_dSamplePeriod = 0.000125;
    double m_dTimingClock = 0.0;
    double m_dEnergy[kSlots] = {};
    int m_nSampleSlot = 0;
    int m_nBestSlot = 0;
    int m_nSlot = 0;
};
