// Opens the demodulator's stages to tests that set up what no input reaches directly
// (a carrier loop in mid-track, a framer in mid-block) or read what no interface hands
// out (the oscillator's phase, the timing's energies inside the composed demodulator).
#pragma once

#include "demod/Demodulator.h"

class CDemodulatorProbe : public CDemodulator
{
public:
    using CDemodulator::m_CarrierLoop;
    using CDemodulator::m_Framer;
    using CDemodulator::m_FrontEnd;
    using CDemodulator::m_Scope;
    using CDemodulator::m_Timing;
};
