// The coded-frame search beside the uncoded framer: every data bit the demodulator
// decided in a pass goes on to the coded-frame receiver, and the frames it has found
// are moved into the pass's result.
#pragma once

#include "coded/CodedFrameReceiver.h"
#include "demod/PassResult.h"

// Pushes result's soft bits into receiver, then moves up to SPassResult::kMaxCodedFrames
// of its queued frames into result (the others stay queued for the next pass).
void SearchCodedFrames(CCodedFrameReceiver& receiver, SPassResult& result);
