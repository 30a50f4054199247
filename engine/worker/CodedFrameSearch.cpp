#include "CodedFrameSearch.h"

void SearchCodedFrames(CCodedFrameReceiver& receiver, SPassResult& result)
{
    // Positive for a phase reversal, which is the coded frame's channel symbol 1, so the
    // values go in as they are, each with its complex output for the coherent detector.
    receiver.Push(result.dWholeBitSoft, result.dWholeBitI, result.dWholeBitQ, result.nWholeBits);
    result.nCodedFrames = 0;
    while (result.nCodedFrames < SPassResult::kMaxCodedFrames &&
           receiver.PopFrame(&result.codedFrames[result.nCodedFrames]))
        ++result.nCodedFrames;
}
