// The power spectral density of the beacon's split-phase BPSK around its carrier, for
// random data: each bit is a half-bit of one sign and a half-bit of the other, so the
// spectrum has a null at the carrier between two lobes about 300 Hz either side, and
// further nulls at every multiple of 800 Hz. Normalised to unit power.
#pragma once

// Density per Hz at dOffsetHz from the carrier.
double SplitPhaseDensity(double dOffsetHz);
