// What a run does with each second of the beacon lock: say a bad input level, print it
// (--track) and keep the radio on frequency (--rig, --rigctld).
#pragma once

#include "BlockSink.h"
#include "FrequencyKeeper.h"
#include "RigControl.h"
#include "RxOptions.h"
#include "TrackPrinter.h"

#include <string>

class CLockSeconds
{
public:
    CLockSeconds(const SOptions& options, CBlockSink& sink);

    // False with the reason when the radio is not given rightly.
    bool SetUp(std::string* pError);

    // bReadingBlock: a block is being read now, so the radio must not move.
    void OnSecond(const STrackLine& track, bool bLevelLow, bool bClipped, bool bReadingBlock);
    // What was received, for when the radio may move.
    void OnBlockEnd() { m_Keeper.OnBlockEnd(); }
    void OnCodedFrame() { m_Keeper.OnCodedFrame(); }

private:
    const SOptions& m_Options;
    CBlockSink& m_Sink;
    CFrequencyKeeper m_Keeper;
    CRigControl m_Rig;
};
