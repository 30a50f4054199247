// What a run does with each second of the beacon lock: say a bad input level, print it
// (--track) and keep the radio on frequency (--rig, --rigctld), the radio on a thread of
// its own. From audio the beacon is kept at --lock-to; from I/Q the radio is corrected by
// the station's error, so that the beacon comes to its own frequency (--beacon-freq) at RF.
#pragma once

#include "BlockSink.h"
#include "FrequencyKeeper.h"
#include "IqPasses.h"
#include "RadioThread.h"
#include "RxOptions.h"
#include "TrackPrinter.h"

#include <memory>
#include <string>

class CLockSeconds
{
public:
    CLockSeconds(const SOptions& options, CBlockSink& sink);

    // False with the reason when the radio is not given rightly; otherwise the radio's
    // thread is started (the radio itself is first reached at the first retune). pIq: the
    // run's I/Q input, whose seconds come at RF.
    bool SetUp(std::string* pError, const CIqPasses* pIq = nullptr);

    // bReadingBlock: a block is being read now, so the radio must not move.
    void OnSecond(const STrackLine& track, bool bLevelLow, bool bClipped, bool bReadingBlock);
    // What was received, for when the radio may move.
    void OnBlockEnd() { m_Keeper.OnBlockEnd(); }
    void OnCodedFrame() { m_Keeper.OnCodedFrame(); }

    // The end of the run: the radio finishes its last retune (waited for up to
    // CRadioThread::kEndWaitMs), so that what it says comes before the run's totals.
    void Finish() { m_pRadio.reset(); }

private:
    const SOptions& m_Options;
    CBlockSink& m_Sink;
    CFrequencyKeeper m_Keeper;
    double m_dTargetHz;
    bool m_bDial = false; // I/Q: the dial moves by the error, whatever the radio's mode
    std::unique_ptr<CRadioThread> m_pRadio;
};
