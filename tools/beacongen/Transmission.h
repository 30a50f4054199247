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

// The same bits one at a time, laid out a block or a frame at a time as they are asked for,
// so that a transmission of any length takes the memory of one of them. The lists must
// outlive it; past the end it gives 0.
class CTransmissionBits : public CBitSource
{
public:
    CTransmissionBits(const std::vector<BlockData>& blocks, const std::vector<CodedPayload>& frames,
                      const SBeaconOptions& options);

    unsigned char NextBit() override;

private:
    // Lays out the next piece: the idle bytes before the first, then each block or frame
    // with the idle bytes after it. False after the last.
    bool LayOutNext();

    const std::vector<BlockData>& m_Blocks;
    const std::vector<CodedPayload>& m_Frames;
    SBeaconOptions m_Bare;             // no idle bytes: a block alone
    std::vector<unsigned char> m_Idle; // the idle run after each block and frame
    std::vector<unsigned char> m_Piece;
    size_t m_nAt = 0;
    size_t m_nNextItem = 0; // blocks and frames in the order they are sent
};
