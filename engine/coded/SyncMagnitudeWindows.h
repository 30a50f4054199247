// The median magnitude of the soft values at a frame's sync positions, for every position
// of a stream, without sorting 65 values each time. Starts kSyncSpacing apart share all
// their sync positions but one, so for each start modulo kSyncSpacing the magnitudes are
// kept sorted and one slides out as the next slides in. The median is an element of the
// set, so it is exactly what a full selection would give.
#pragma once

#include "CodedFrameFormat.h"

#include <array>

class CSyncMagnitudeWindows
{
public:
    // Sets class nClass's window from the kSyncLength values at its sync positions.
    void Fill(int nClass, const double* pValues);
    // Class nClass's window moves on by one sync spacing: dLeaving (its first sync
    // position's value) goes, dEntering (the value one spacing after its last) comes in.
    void Slide(int nClass, double dLeaving, double dEntering);
    // The median (rank kSyncLength / 2) of the SoftMagnitude of class nClass's values.
    double Median(int nClass) const { return m_Sorted[nClass][kSyncLength / 2]; }

private:
    std::array<std::array<double, kSyncLength>, kSyncSpacing> m_Sorted{};
};
