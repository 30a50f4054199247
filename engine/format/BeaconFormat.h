// The beacon's frame format and the receiver's fixed rates, in one place for the engine,
// the tools and the desktop receiver. What hosts of libquadrel need as well (the block
// sizes) is defined in the public quadrel.h and taken from there.
//
// The frame: idle bytes kIdleByte until a block, then the 32-bit sync word, the block's
// kBlockDataBytes data bytes and their CRC-16/CCITT-FALSE, high byte first; every byte
// most significant bit first, at kBitRate bit/s, each bit sent as two halves.
#pragma once

#include "quadrel.h"

#include <cstdint>

namespace BeaconFormat
{

// Frame format.
inline constexpr int kBlockBytes = RX_BLOCK_BYTES;          // data and CRC
inline constexpr int kBlockDataBytes = RX_BLOCK_DATA_BYTES; // data only, as logged
inline constexpr int kBlockCrcBytes = kBlockBytes - kBlockDataBytes;
inline constexpr uint32_t kSyncWord = 0x3915ED30u;
inline constexpr int kSyncWordBytes = 4;
inline constexpr unsigned char kIdleByte = 0x50;
// Four idle bytes in a row, as a 32-bit shift register holds them.
inline constexpr uint32_t kIdlePattern = kIdleByte * 0x01010101u;
inline constexpr int kBitRate = 400; // bit/s
// Audio time from a block's sync word to its completion: sync word, block and the byte
// time after it in which the CRC is tested.
inline constexpr double kBlockSeconds = (kSyncWordBytes + kBlockBytes + 1) * 8.0 / kBitRate;

// Signal figures: the highest Eb/N0 measured (a stronger beacon reads this, which then
// means at least this), and 10 log10 of the bit rate, between C/N0 and Eb/N0.
inline constexpr double kHighestEbN0Db = RX_EBN0_CEILING_DB;
inline constexpr double kBitRateDb = 26.020599913279625;

// Byte n (0 first, as sent) of the sync word.
constexpr unsigned char SyncWordByte(int n)
{
    return static_cast<unsigned char>(kSyncWord >> (8 * (kSyncWordBytes - 1 - n)));
}

// The receiver's rates.
inline constexpr int kSampleRate = 8000;                          // samples/s, mono 16-bit PCM
inline constexpr int kPassSamples = 2048;                         // samples of one receive pass
inline constexpr int kPassMs = kPassSamples * 1000 / kSampleRate; // audio time of a pass: 256 ms
static_assert(kPassMs * kSampleRate == kPassSamples * 1000, "a pass lasts whole milliseconds");

// Tuning, in Hz.
inline constexpr int kRestingFrequencyHz = 1600; // before the first tuning and with no engine
inline constexpr int kMinTuneHz = 200;
inline constexpr int kMaxTuneHz = 3400;

// The spectrum and its display.
inline constexpr int kSpectrumBins = 512;          // of 7.8125 Hz, from 1024-sample blocks
inline constexpr int kDisplayAverageCount = 15;    // spectra averaged for the display
inline constexpr double kDisplayFullScale = 255.0; // display value of full scale
inline constexpr int kDisplayReferenceDb = 20;     // reference level in dB (0: linear)
inline constexpr int kDisplayLastBin = 486;        // bins 0..486 are shown

} // namespace BeaconFormat
