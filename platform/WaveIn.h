// Sound capture in the shape of the classic waveIn interface, on ALSA: open a device
// with a format and a completion callback, queue buffers, start; a capture thread fills
// the queued buffers in order and calls the callback once for each filled one; reset
// returns every buffer still queued. Results are the classic MMSYSERR_ and WAVERR_
// codes, with ALSA's errors mapped onto them.
#pragma once

#include "WaveFormat.h"

#include <cstdint>
#include <string>

using MMRESULT = unsigned int;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr int WAVE_MAPPER = -1; // the system's default capture device

constexpr unsigned int WIM_OPEN = 0x3BE;
constexpr unsigned int WIM_CLOSE = 0x3BF;
constexpr unsigned int WIM_DATA = 0x3C0;

constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

struct WAVEHDR
{
    char* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
};

typedef struct tagWaveIn* HWAVEIN;

// Called on the capture thread with WIM_DATA and the filled WAVEHDR* as dwParam1 (and
// with WIM_OPEN and WIM_CLOSE). It must not call back into these functions.
using WaveInCallback = void (*)(HWAVEIN hWaveIn, unsigned int uMsg, uintptr_t dwInstance,
                                uintptr_t dwParam1, uintptr_t dwParam2);

// nDeviceId WAVE_MAPPER opens ALSA's "default"; n >= 0 opens card n through its plug
// layer ("plughw:n").
// A device that cannot be found, that ALSA rejects by name, or that does not answer
// within 2 s is MMSYSERR_BADDEVICEID; a format it refuses WAVERR_BADFORMAT.
MMRESULT waveInOpen(HWAVEIN* phWaveIn, int nDeviceId, const WAVEFORMATEX* pFormat,
                    WaveInCallback pfnCallback, uintptr_t dwInstance);
// Why the last waveInOpen on the calling thread failed, in ALSA's own words after the
// device's name ("plughw:32: Invalid argument"); empty after a successful one.
const char* waveInLastOpenError();
// The ALSA name that waveInOpen opens for nDeviceId.
std::string waveInDeviceName(int nDeviceId);
MMRESULT waveInPrepareHeader(HWAVEIN hWaveIn, WAVEHDR* pHeader);
MMRESULT waveInUnprepareHeader(HWAVEIN hWaveIn, WAVEHDR* pHeader);
MMRESULT waveInAddBuffer(HWAVEIN hWaveIn, WAVEHDR* pHeader);
MMRESULT waveInStart(HWAVEIN hWaveIn);
MMRESULT waveInReset(HWAVEIN hWaveIn);
MMRESULT waveInClose(HWAVEIN hWaveIn);
