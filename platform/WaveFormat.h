// The PCM format record the sample sources exchange with the engine, laid out as the
// fields of a WAV file's "fmt " chunk, plus the size of any extra format bytes.
#pragma once

#include <cstdint>

struct WAVEFORMATEX
{
    uint16_t wFormatTag; // 1: PCM
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign; // bytes per frame
    uint16_t wBitsPerSample;
    uint16_t cbSize; // extra format bytes; 0 for PCM
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;
