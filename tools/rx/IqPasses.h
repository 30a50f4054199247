// The headless receiver's passes from complex baseband: the I/Q input (IqInput.h) through
// the engine's I/Q stage (CIqFrontEnd), which brings the beacon to the audio path's 1600 Hz,
// and the figures back from audio to the band: the beacon's offset from the centre, its
// received frequency at RF when the centre is known (--center-freq or SigMF's
// core:frequency), and the station's error when the beacon's own frequency is given.
#pragma once

#include "IqFrontEnd.h"
#include "IqInput.h"
#include "RxOptions.h"

#include <complex>
#include <memory>
#include <string>

class CIqPasses
{
public:
    // False with the reason in words when the input cannot be used.
    bool Open(const SOptions& options, int nStopFd, std::string* pError);

    // One pass of nSamples (RX_PASS_SAMPLES): nSamples, 0 at the end, -1 on a read error.
    // After a stop request the input counts as ended and the stage's second held back
    // comes out, so that a block completed before the stop is not lost.
    int Read(double* pDst, int nSamples, std::string* pError);

    // The decoder's second that ended at dSeconds of audio.
    void OnTrack(double dSeconds, bool bLocked, double dAudioHz);

    // The beacon's frequency for the audio's dAudioHz at dSeconds: at RF when the centre is
    // known, else from the centre.
    double BandHz(double dSeconds, double dAudioHz) const;
    // What the station's oscillator is off by: the received frequency less the beacon's
    // own; false without both the centre and --beacon-freq.
    bool LoErrorHz(double dBandHz, double* pErrorHz) const;

    bool HasCentre() const { return m_bHaveCentre; }
    double CentreHz() const { return m_dCentreHz; }
    const CIqInput& Input() const { return m_Input; }

private:
    CIqInput m_Input;
    std::unique_ptr<CIqFrontEnd> m_pStage;
    std::unique_ptr<std::complex<double>[]> m_pSamples;
    bool m_bHaveCentre = false;
    double m_dCentreHz = 0.0;
    bool m_bHaveBeacon = false;
    double m_dBeaconHz = 0.0;
    bool m_bInputEnded = false;
    bool m_bDone = false;
};
