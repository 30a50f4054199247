// The signal figures' errors, for the acquisition benchmark: per-block Eb/N0 and the
// tracker's C/N0 against the generator's truth, by carrier, transmitter filter,
// receiver passband and Eb/N0.
#pragma once

void PrintSignalFigureTables(int nRecordings, bool bQuick);
