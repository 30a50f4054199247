// Low-pass FIR filters for the I/Q stage: a sinc under a Kaiser window, its length and
// shape chosen from the transition band and the stop-band attenuation wanted.
#pragma once

#include <vector>

// The Kaiser window's beta for dAttenuationDb of stop-band attenuation.
double KaiserBeta(double dAttenuationDb);

// The odd number of taps that gives dAttenuationDb over a transition band dTransition
// wide (a fraction of the sample rate).
int KaiserLength(double dTransition, double dAttenuationDb);

// The window's value at dOffset from its centre, nHalfSpan the offset where it ends.
double KaiserWindow(double dOffset, double dHalfSpan, double dBeta);

// nTaps (odd) taps cutting off at dCutoff (a fraction of the sample rate, 0 to 0.5), with
// unit gain at 0 Hz.
std::vector<double> KaiserLowpass(int nTaps, double dCutoff, double dAttenuationDb);
