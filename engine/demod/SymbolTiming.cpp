/*
 * Tracks where in each half-bit to sample: every sample updates its slot's energy, the period's
 * end picks the strongest slot, and sampling adopts it at the switch slot.
 */
#include "SymbolTiming.h"

namespace
{

// The sampling slot may move only half a period away from where it samples.
constexpr int kSlotSwitch[CSymbolTiming::kSlots] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4};

constexpr double kTimingPeriod = 0.00125;
constexpr double kEnergyNew = 0.01;
constexpr double kEnergyOld = 0.99;

} // namespace

void CSymbolTiming::Reset()
{
    m_dTimingClock = 0.0;
    for (double& d : m_dEnergy)
        d = 0.0;
    m_nSampleSlot = 0;
    m_nBestSlot = 0;
    m_nSlot = 0;
}

bool CSymbolTiming::Advance(double dI, double dQ)
{
    m_dEnergy[m_nSlot] = (dQ * dQ + dI * dI) * kEnergyNew + m_dEnergy[m_nSlot] * kEnergyOld;

    // Tested before the move: going from slot 0 to 5 waits 15 samples, not 5.
    const bool bDecide = m_nSlot == m_nSampleSlot;
    if (m_nSlot == kSlotSwitch[m_nSampleSlot])
        m_nSampleSlot = m_nBestSlot;

    // Keeps the index in range should rounding leave the clock short after ten samples.
    int nNextSlot = m_nSlot + 1;
    if (nNextSlot == kSlots)
        nNextSlot = 0;

    m_dTimingClock = m_dSamplePeriod + m_dTimingClock;
    if (m_dTimingClock < kTimingPeriod)
    {
        m_nSlot = nNextSlot;
        return bDecide;
    }

    m_dTimingClock -= kTimingPeriod;
    double dMax = -1e10;
    for (int nSlot = 0; nSlot < kSlots; ++nSlot)
    {
        // On a tie the lowest slot wins.
        if (m_dEnergy[nSlot] > dMax)
        {
            dMax = m_dEnergy[nSlot];
            m_nBestSlot = nSlot;
        }
    }
    m_nSlot = 0;
    return bDecide;
}
