// Finds the beacon's carrier in an averaged spectrum by its shape: two lobes about 300 Hz
// either side of a null at the carrier. Differential detection works as well one bit rate
// (400 Hz) off the carrier as on it, so a decoded block cannot tell the carrier from its
// aliases; the spectrum can. Each candidate centre is scored by the correlation
// coefficient between the spectrum and the shape expected there (with the images that
// fold back at 0 Hz and at half the sample rate), over the bins within kHalfWidthHz.
// A centre one bit rate off sees a lobe where the null should be and scores far lower.
//
// The spectrum is CSpectrum's in linear mode: the fourth root of each bin's power,
// averaged. All tables are built at construction; a search allocates nothing.
#pragma once

#include "format/BeaconFormat.h"

#include <memory>

class CCarrierSearch
{
public:
    static constexpr double kLowestHz = 300.0;
    static constexpr double kHighestHz = 3300.0;
    static constexpr double kHalfWidthHz = 1200.0; // bins compared either side of a centre
    static constexpr int kStepsPerBin = 8;         // resolution of the fine search

    struct SResult
    {
        double dHz = -1.0;   // the best centre, -1 when no centre was scored
        double dScore = 0.0; // its correlation coefficient, -1 to 1
    };

    CCarrierSearch();
    ~CCarrierSearch();
    CCarrierSearch(const CCarrierSearch&) = delete;
    CCarrierSearch& operator=(const CCarrierSearch&) = delete;

    // pBins: kSpectrumBins averaged values, bin k at k * 7.8125 Hz. Searches centres from
    // dLowHz to dHighHz (clamped to kLowestHz..kHighestHz).
    SResult Search(const double* pBins, double dLowHz, double dHighHz) const;

    // The score of one centre.
    double Score(const double* pBins, double dCentreHz) const;

private:
    // Expected power at dOffsetHz from the carrier, as the 1024-point Hann spectrum sees it.
    double ExpectedPower(double dOffsetHz) const;

    const double* m_pShape = nullptr; // ExpectedPower on a grid of 1/kStepsPerBin bins, shared
    int m_nShapeHalf = 0;             // grid points either side of the carrier
};
