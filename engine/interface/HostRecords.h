// The engine's records as the library's interface hands them to hosts: coded frames, the
// beacon lock's seconds and a decoder's reports.
#pragma once

#include "coded/CodedFrame.h"
#include "demod/PassResult.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"

// Returns pDst->bDecoded.
int ExportCodedFrame(const SCodedFrame& frame, RX_CODED_FRAME* pDst);

// Returns 1 when track holds a second's measure (measured), else 0.
int ExportTrack(const SBeaconTrack& track, bool bMeasured, RX_BEACON_TRACK* pDst);

// What a report is beside its own record: when it ended and the beacon as measured when it
// was reported.
struct SReportContext
{
    double dSeconds;     // audio time at the end of the pass it was reported in
    double dFrequencyHz; // the locked carrier, -1 without a lock
    double dEbN0Db;      // over the report's own length
};

// A block or a coded frame as RX_REPORT, all of it (pDst->nSize is left to the caller).
void ExportReport(const SCompletedBlock& block, const SReportContext& context, RX_REPORT* pDst);
void ExportReport(const SCodedFrame& frame, const SReportContext& context, RX_REPORT* pDst);
