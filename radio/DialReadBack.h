// Whether a dial frequency read back from the radio can be believed before the receiver
// moves the radio from it. A radio, a daemon or a cable can answer anything: 0, a negative
// number, NaN, a value a thousand times too large. Retuning from such an answer would
// send the radio away from the satellite, so an answer must be a frequency, and one near
// the last the radio was known to have: the receiver moves it by one correction at a time,
// and the margin leaves room for the operator or a Doppler program turning the dial.
#pragma once

#include <string>

class CDialReadBack
{
public:
    static constexpr double kMarginHz = 25000.0;
    static constexpr double kHighestHz = 1e12; // no radio's dial reads beyond this

    explicit CDialReadBack(double dLargestCorrectionHz)
        : m_dLargestCorrectionHz(dLargestCorrectionHz)
    {
    }

    // Empty when dHz is believable, else why not, in words.
    std::string Refusal(double dHz) const;

    // The radio was known to be at dHz: read back and believed, or set there.
    void Believe(double dHz)
    {
        m_dLastGoodHz = dHz;
        m_bHaveGood = true;
    }

private:
    double m_dLargestCorrectionHz;
    double m_dLastGoodHz = 0.0;
    bool m_bHaveGood = false;
};
