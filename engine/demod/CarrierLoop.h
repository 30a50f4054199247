// The carrier loop: a frequency-error loop fed the differential product of each bit with
// the one before. It smooths the product's rotation into an error S, nudges the
// oscillator's phase increment while S is outside a dead band, and sets a per-sample
// phase correction in proportion to S. The oscillator steps by increment plus correction.
#pragma once

class CCarrierLoop
{
public:
    // dIncrement and dCorrection in rad per sample; dFreqError is S.
    explicit CCarrierLoop(double dIncrement, double dCorrection = 0.0, double dFreqError = 0.0)
        : m_dPhaseCorr(dCorrection), m_dPhaseInc(dIncrement), m_dFreqError(dFreqError)
    {
    }

    // One data instant: the differential product as a pair of length 1000, cross and dot
    // (1000 sin and 1000 cos of the phase change over the bit).
    void Track(double dCross, double dDot);

    // A new frequency: the increment replaced and S cleared; the correction stays until
    // the next Track.
    void Retune(double dIncrement)
    {
        m_dFreqError = 0.0;
        m_dPhaseInc = dIncrement;
    }
    // A new reception: S cleared; increment and correction stay.
    void ClearError() { m_dFreqError = 0.0; }

    // The oscillator's step per sample.
    double Step() const { return m_dPhaseCorr + m_dPhaseInc; }
    double Increment() const { return m_dPhaseInc; }
    double Correction() const { return m_dPhaseCorr; }
    double FreqError() const { return m_dFreqError; }

    // The frequency the oscillator steps at, in Hz, rounded half up.
    int FrequencyHz(double dSampleRate) const;

private:
    double m_dPhaseCorr;
    double m_dPhaseInc;
    double m_dFreqError;
};
