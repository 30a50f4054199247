// Finds the beacon anywhere in a complex (I/Q) band, within kBandFraction of the sample
// rate either side of the centre, with no image: the audio search's method on the whole
// complex spectrum. Periodograms of the input (a Hann window, bins of 25 to 50 Hz) are
// averaged over the last kSlots slots of kSlotSeconds, and every centre in the band is
// scored by the correlation coefficient between the fourth root of that spectrum and the
// beacon's split-phase shape (two lobes about 300 Hz either side of a null at the
// carrier, over a noise floor) over kHalfWidthHz either side: wider than the audio search's,
// since the more noise-only bins set the floor, the less noise alone resembles the shape. The shape
// tells the beacon from a carrier, a receiver's spike at 0 Hz or the band's own slope. At wide
// rates only some of the input goes into periodograms (kTransformedPerSecond): the beacon's lobes
// stand 10 dB above the noise density at 13 dB Eb/N0, so a few spectra a second find it.
//
// Squaring the signal, as the line measurement does once the beacon is at audio, would
// here be weaker (the line's power over the noise of a band hundreds of kHz wide) and
// ambiguous (2f folds at the rate, so f and f + rate/2 square alike).
//
// All arrays are allocated at construction; feeding and searching allocate nothing.
#pragma once

#include "spectrum/ComplexFft.h"

#include <complex>
#include <memory>

class CIqBandSearch
{
public:
    static constexpr double kBandFraction = 0.45;
    static constexpr double kHalfWidthHz = 2000.0;
    static constexpr double kSlotSeconds = 0.25;
    static constexpr int kSlots = 4;
    // At wide rates: samples a second that go into periodograms, and periodograms a
    // second at least.
    static constexpr double kTransformedPerSecond = 600000.0;
    static constexpr int kFramesPerSecond = 8;
    // A correlation above this is the beacon: noise alone stays below 0.6 over the whole
    // band at 2.4 MS/s, the beacon at 10 dB Eb/N0 reads above 0.72 after a second.
    static constexpr double kFoundScore = 0.65;

    struct SResult
    {
        bool bFound = false;
        double dOffsetHz = 0.0; // from the centre
        double dScore = 0.0;
    };

    explicit CIqBandSearch(int nRate);
    ~CIqBandSearch();
    CIqBandSearch(const CIqBandSearch&) = delete;
    CIqBandSearch& operator=(const CIqBandSearch&) = delete;

    // Starts over: nothing averaged.
    void Reset();

    // nIn samples on any scale. True when a slot ended within them and the band was
    // searched again; Last() holds the result.
    bool Feed(const std::complex<double>* pIn, int nIn);

    const SResult& Last() const { return m_Last; }
    double BinHz() const { return m_dBinHz; }

private:
    void Transform();
    void Search();
    double Score(int nCentre) const; // a centre bin, 0 at 0 Hz, of the wrapped spectrum

    int m_nRate;
    int m_nLength;  // transform length
    int m_nHop;     // input samples from one periodogram's start to the next
    int m_nSlotHop; // periodograms per slot
    double m_dBinHz;
    int m_nHalfBins; // bins either side of a centre that are compared
    CComplexFft m_Fft;
    std::unique_ptr<double[]> m_pWindow;
    std::unique_ptr<std::complex<double>[]> m_pFrame;
    std::unique_ptr<double[]> m_pSlots;    // kSlots rows of m_nLength powers
    std::unique_ptr<double[]> m_pSpectrum; // fourth root of their sum
    std::unique_ptr<double[]> m_pShape;    // 2 m_nHalfBins + 1 expected values, centred
    double m_dShapeMean = 0.0;
    double m_dShapeVariance = 0.0;
    int m_nFill = 0;      // samples in the frame
    int m_nSkip = 0;      // samples still to skip before the next frame
    int m_nFrames = 0;    // periodograms in the current slot
    int m_nSlot = 0;      // the current slot's row
    int m_nSlotsDone = 0; // slots completed since the reset, up to kSlots
    SResult m_Last;
};
