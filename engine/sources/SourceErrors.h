// Error codes of the engine's own making, as the sample sources and the worker hand
// them to the error table. Codes 1 to 35 besides these are the sound system's result
// codes; 0 is success everywhere.
#pragma once

#include "quadrel.h"

constexpr int kErrNone = 0;

// The sound system's invalid-parameter code, reused for a request a source cannot serve.
constexpr int kErrInvalidParam = 11;
// The sound system's bad-format code; the engine's own check of a WAV file's format
// answers with it too.
constexpr int kErrBadFormat = RX_ERR_BAD_FORMAT;

constexpr int kErrNoMemory = RX_ERR_NO_MEMORY; // a buffer could not be allocated

// WAV-file source.
constexpr int kErrWaveOpen = RX_ERR_WAVE_OPEN;        // the file cannot be opened
constexpr int kErrWaveNotRiff = RX_ERR_WAVE_NOT_RIFF; // no RIFF chunk of form type "WAVE"
constexpr int kErrWaveChunk = RX_ERR_WAVE_CHUNK; // "fmt " or "data" missing, or not readable whole
constexpr int kErrWaveEmpty = RX_ERR_WAVE_EMPTY; // the "data" chunk is empty
constexpr int kErrWaveFormat = RX_ERR_WAVE_FORMAT; // not a PCM format this source can handle

// Sound-card source.
constexpr int kErrNotOpen = 111;      // read while not open
constexpr int kErrOverflow = 112;     // input buffers overflowed
constexpr int kErrTimeout = 113;      // no input buffer within the wait
constexpr int kErrWriteNotOpen = 114; // output written while not open
constexpr int kErrUnderflow = 115;    // output buffers underflowed
constexpr int kErrWriteTimeout = 116; // no output buffer within the wait
