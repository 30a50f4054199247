// Synthesis of the satellite's 400 bit/s BPSK beacon as a receiver's audio output:
// idle bytes 0x50, the sync word, 512 data bytes and their CRC, each bit sent as two
// 1.25 ms halves of opposite phase, a 1 reversing the phase of its bit relative to the
// previous bit. Optional impairments model the radio path and the sound card.
#pragma once

#include "BeaconFormat.h"

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A block's data bytes; the block framed, data and CRC, high byte first.
using BlockData = std::array<unsigned char, BeaconFormat::kBlockDataBytes>;
using FramedBlock = std::array<unsigned char, BeaconFormat::kBlockBytes>;

struct SBeaconOptions
{
    double dSampleRate = BeaconFormat::kSampleRate;        // output sample rate in Hz
    double dCarrierHz = BeaconFormat::kRestingFrequencyHz; // audio frequency of the carrier
    double dAmplitude = 4000.0;                            // carrier amplitude on the 16-bit scale
    bool bNoise = false;                                   // add white Gaussian noise at dEbN0Db
    double dEbN0Db = 20.0;         // energy per channel bit over noise density, dB: Eb/N0 of the
                                   // uncoded blocks, Es/N0 per symbol of coded frames
    double dCarrierOffsetHz = 0.0; // added to dCarrierHz
    double dDriftHzPerSec = 0.0;   // linear carrier drift from the start of the file
    double dClockErrorPpm = 0.0;   // sound-card clock error: positive samples too fast
    double dPhaseNoiseDeg = 0.0;   // oscillator phase noise: a random walk of the carrier
                                   // phase, degrees RMS over one channel symbol; 0 = none
    bool bSsbPassband = false;     // band-limit to 300..2700 Hz like an SSB receiver
    double dClipLevel = 0.0;       // clip the signal at +/- this level; 0 = only 16-bit limits
    int nStartHalf = 0;            // 0: the signal starts on a bit's first half, 1: its second
    int nTimingOffset = 0;         // samples of silence before the signal
    double dLeadSeconds = 0.0;     // more silence before the signal, in seconds
    double dTxFilterHz = 0.0;      // transmitter's low-pass on the keyed baseband; 0 = none
    int nIdleBefore = 40;          // idle bytes before the first block
    int nIdleBetween = 40;         // idle bytes after each block
    uint32_t nSeed = 1;            // noise seed; same seed, same samples
    // Complex baseband (I/Q) as an SDR gives it instead of a receiver's audio: dCarrierHz
    // is then the beacon's offset from the centre, either sign, and the levels are on a
    // full scale of 1 (CBeaconSynthesizer::NextComplex).
    bool bIq = false;

    bool operator==(const SBeaconOptions&) const = default;
};

// Samples of silence (noise only, when there is noise) before the signal starts.
uint64_t LeadSamples(const SBeaconOptions& options);

// Bytes 512 and 513 carry the CRC-16/CCITT-FALSE of the data, high byte first.
FramedBlock FrameBlock(const BlockData& data);

// The bits of the whole transmission, in order, one entry (0 or 1) per bit.
std::vector<unsigned char> BeaconBits(const std::vector<BlockData>& blocks,
                                      const SBeaconOptions& options);

// How many bits BeaconBits gives for nBlocks blocks.
uint64_t BeaconBitCount(size_t nBlocks, const SBeaconOptions& options);

// How many samples SynthesizeBeacon gives for nBlocks blocks, or SynthesizeBits for nBits
// bits, worked out without synthesising them (within one sample).
uint64_t BeaconSampleCount(size_t nBlocks, const SBeaconOptions& options);
uint64_t SampleCountForBits(uint64_t nBits, const SBeaconOptions& options);

// Length of the transmission in seconds of true time, and the carrier's audio frequency at
// its end, after the drift.
double BeaconSeconds(size_t nBlocks, const SBeaconOptions& options);
double FinalCarrierHz(size_t nBlocks, const SBeaconOptions& options);
double SecondsForBits(uint64_t nBits, const SBeaconOptions& options);
double FinalCarrierHzForBits(uint64_t nBits, const SBeaconOptions& options);

// 16-bit samples of the transmission, rounded and saturated: of the blocks as BeaconBits
// lays them out, or of any bits. The differential state runs on through all of them.
std::vector<int16_t> SynthesizeBeacon(const std::vector<BlockData>& blocks,
                                      const SBeaconOptions& options);
std::vector<int16_t> SynthesizeBits(const std::vector<unsigned char>& bits,
                                    const SBeaconOptions& options);

// The bits of a transmission, one at a time, in order.
class CBitSource
{
public:
    virtual ~CBitSource() = default;
    virtual unsigned char NextBit() = 0; // 0 or 1
};

// The samples SynthesizeBits gives, made as they are asked for, in pieces of any size: the
// memory it takes does not grow with the transmission, so a recording of any length can be
// written as it is made.
class CBeaconSynthesizer
{
public:
    // nBits of bits, which must outlive the synthesizer.
    CBeaconSynthesizer(CBitSource& bits, uint64_t nBits, const SBeaconOptions& options);
    ~CBeaconSynthesizer();
    CBeaconSynthesizer(const CBeaconSynthesizer&) = delete;
    CBeaconSynthesizer& operator=(const CBeaconSynthesizer&) = delete;

    // Exactly how many samples the whole transmission gives.
    uint64_t TotalSamples() const;

    // The next samples, up to nMax of them, into pOut; fewer only at the end, 0 after it.
    size_t Next(int16_t* pOut, size_t nMax);

    // The same for complex baseband (options.bIq), full scale 1 on I and on Q, not
    // quantised. Without noise the carrier's amplitude is dAmplitude / 32768. With noise
    // the level is set so that I and Q each have an RMS of kIqRms, whatever the rate and
    // the Eb/N0: a wide band holds far more noise than the beacon's power.
    static constexpr double kIqRms = 0.2;
    size_t NextComplex(std::complex<double>* pOut, size_t nMax);

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};

// Writes a mono 16-bit PCM WAV file; path "-" is standard output. False, with the reason
// in *pError, when the file cannot be written completely.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, int nSampleRate,
                  std::string* pError);
