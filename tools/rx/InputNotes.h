// What the headless receiver says about its input besides the blocks, on standard error:
// options that the input makes pointless, samples that were not numbers, damage, and what
// raw samples that gave no block were taken for.
#pragma once

#include "RecordingReader.h"
#include "RxOptions.h"

// pReader: the opened input; nullptr for the sound card. Each option at most once.
void NoteUnusedOptions(const SOptions& options, const CRecordingReader* pReader);

// Raw input gave no block: the format and rate it was read at, and the options that
// change them.
void HintRawAssumption(const SOptions& options, const CRecordingReader& reader);

// What reading met, as it is met and at the end of the run: samples that were not finite
// numbers, read as 0 (said once, at the first, and counted); damage the decoder met, each
// place said with its time (the first few) and counted; a recording that ended early, and
// samples its header promised that the decoder did not give.
class CReadNotes
{
public:
    void AfterRead(const CRecordingReader& reader);
    void AtEnd(const CRecordingReader& reader);

private:
    bool m_bToldNonFinite = false;
    size_t m_nToldDamage = 0;
};
