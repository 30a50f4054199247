// What the generator sends: uncoded blocks, coded frames, or both the way the beacon
// alternates them, with idle bytes 0x50 before the first and after each one.
#pragma once

#include "BeaconSignal.h"
#include "coded/CodedFrameEncoder.h"

#include <cstdint>
#include <vector>

enum class EBeaconMode
{
    Blocks, // uncoded blocks only
    Coded,  // coded frames only
    Beacon, // block, coded frame, block, coded frame, ...
};

// The bits of the transmission, one entry (0 or 1) each. Blocks and frames alternate,
// a block first, as long as both last; the rest of the longer list follows. Each block is
// laid out as BeaconBits lays it out, each frame is its 5200 channel symbols; the idle bytes
// of the options go before the first and after each one.
std::vector<unsigned char> TransmissionBits(const std::vector<BlockData>& blocks,
                                            const std::vector<CodedPayload>& frames,
                                            const SBeaconOptions& options);

// How many bits TransmissionBits gives for nBlocks blocks and nFrames frames.
uint64_t TransmissionBitCount(size_t nBlocks, size_t nFrames, const SBeaconOptions& options);
