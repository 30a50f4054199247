// Opens the demodulator's inner steps and state to the tests.
#pragma once

#include "demod/Demodulator.h"

class CDemodulatorProbe : public CDemodulator
{
public:
    using CDemodulator::PostCompletedBlock;
    using CDemodulator::ProcessSymbol;
    using CDemodulator::RecoverTiming;
    using CDemodulator::TakeDecision;
    using CDemodulator::TrackCarrier;

    using CDemodulator::m_bBadBlock;
    using CDemodulator::m_bDataTurn;
    using CDemodulator::m_Block;
    using CDemodulator::m_bSearching;
    using CDemodulator::m_CompletedBlock;
    using CDemodulator::m_dEnergy;
    using CDemodulator::m_dFreqError;
    using CDemodulator::m_dI;
    using CDemodulator::m_dPhase;
    using CDemodulator::m_dPhaseCorr;
    using CDemodulator::m_dPhaseInc;
    using CDemodulator::m_dQ;
    using CDemodulator::m_dTaps;
    using CDemodulator::m_dTimingClock;
    using CDemodulator::m_nAltReg;
    using CDemodulator::m_nBestSlot;
    using CDemodulator::m_nBitCount;
    using CDemodulator::m_nByteCount;
    using CDemodulator::m_nCrcOk;
    using CDemodulator::m_nDataReg;
    using CDemodulator::m_nSampleSlot;
    using CDemodulator::m_nSlot;
    using CDemodulator::m_nState;
    using CDemodulator::m_nTapIdx;
    using CDemodulator::m_nVector;
    using CDemodulator::m_nVectorIdx;

    // Feeds one byte, first bit first, as data-instant decisions (each followed by
    // an alternate instant carrying 0 so that the alternation stays put), and posts a
    // block it completes as ProcessBuffer would at the end of its buffer.
    void FeedDataByte(unsigned char nByte)
    {
        for (int nBit = 7; nBit >= 0; --nBit)
        {
            TakeDecision((nByte >> nBit) & 1u, 0.0, 20000.0);
            TakeDecision(0u, 0.0, 20000.0);
        }
        PostCompletedBlock();
    }
};
