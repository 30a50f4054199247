// What the headless receiver says about its input besides the blocks, on standard error:
// options that the input makes pointless, and what raw samples that gave no block were
// taken for.
#pragma once

#include "RecordingReader.h"
#include "RxOptions.h"

// pReader: the opened input; nullptr for the sound card. Each option at most once.
void NoteUnusedOptions(const SOptions& options, const CRecordingReader* pReader);

// Raw input gave no block: the format and rate it was read at, and the options that
// change them.
void HintRawAssumption(const SOptions& options, const CRecordingReader& reader);
