// The engine's spectrum analyser: an averaged, display-scaled power spectrum of the
// audio (512 bins of 7.8125 Hz from 1024-sample blocks at 8000 samples/s) and the
// carrier search that drives the demodulator's frequency control.
//
// The analyser takes no lock; the engine serialises every call with its own lock.
#pragma once

#include "format/BeaconFormat.h"

#include <memory>

class CSpectrum
{
public:
    static constexpr int kBins = BeaconFormat::kSpectrumBins;
    static constexpr int kBlockSamples = 2 * kBins;

    CSpectrum();
    virtual ~CSpectrum();

    CSpectrum(const CSpectrum&) = delete;
    CSpectrum& operator=(const CSpectrum&) = delete;

    // False only when the arrays could not be allocated; such an analyser analyses
    // nothing, displays zeros and finds no carrier.
    bool IsReady() const { return m_pAverage != nullptr; }

    // nCount: averaging count (0 or less means 1); dFullScale: the output value of a
    // full-scale signal; nRefDb: display reference in dB, 0 selecting linear values.
    void SetParams(int nCount, double dFullScale, int nRefDb);

    // Zeroes the averaged spectrum.
    void Clear();

    // Folds one block of kBlockSamples samples (16-bit scale) into the average and
    // sets the overload flag from this block alone.
    void AnalyseBlock(const double* pSamples);

    // Writes the display value of every bin nFirst..nLast into pOut[bin] (pOut is
    // indexed by bin number; bins 512 and above read 0) and returns the overload flag.
    int GetDisplayData(int nFirst, int nLast, int* pOut) const;

    // Searches the averaged spectrum for the beacon's carrier: its frequency in Hz,
    // or -1 when no clear carrier shows. Rewrites entries 13..229 of this analyser's
    // correlation table.
    int FindCarrierPeak();

    // The averaged value of every bin, kBins values, bin k at [k]; null when not ready.
    const double* AverageBins() const { return m_pAverage.get(); }

    // Copies this analyser's correlation table, kAfcTableLength entries, into pOut:
    // zeros until its first search.
    void CopyCorrelationTable(double* pOut) const;

    // The same search over any kBins bin values (bin k at pBins[k]), writing entries
    // 13..229 of pCorrelation (kAfcTableLength entries); the analyser runs it on its
    // averaged spectrum and its own table.
    static int SearchCarrier(const double* pBins, double* pCorrelation);

private:
    void BuildTables();
    void Transform();
    void Accumulate(double& dAverage, double dPower) const;

    int m_bOverload = 0;
    int m_nPrevCount = 10;
    double m_dScale = 10.0;
    double m_dRefLevel = 0.0; // bels
    int m_bLogMode = 1;
    int m_bPrevMode = 1;
    int m_nAverage = 10;
    double m_dNewWeight = 0.1;  // 1/N
    double m_dKeepWeight = 0.9; // 1 - 1/N

    // Pairs (cos, sin) of 2*pi*m/1024 for m = 0..767: the radix-4 butterflies reach
    // three quarters of a turn, and the real split step uses m = 1..255.
    std::unique_ptr<double[]> m_pTwiddle;
    std::unique_ptr<double[]> m_pWindow;  // kBlockSamples Hann weights
    std::unique_ptr<double[]> m_pAverage; // kBins averaged values, bin k at [k]
    std::unique_ptr<double[]> m_pWork;    // 512 complex values, interleaved re, im
    std::unique_ptr<int[]> m_pBitReverse; // 512 entries: 9-bit reversal of the index
    // kAfcTableLength correlations of the last carrier search. Each analyser has its
    // own, so two receivers in one process never mix their searches.
    std::unique_ptr<double[]> m_pCorrelation;
};
