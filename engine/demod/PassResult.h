// What one buffer through the demodulator produced: the blocks it completed with their
// verdicts, and the soft decision of every data bit decided in it, for hosts that post
// the blocks and for decoders that work on the bits themselves. Fixed capacity: filled
// anew by every buffer, it never allocates.
#pragma once

#include "BlockFramer.h"
#include "SymbolTiming.h"
#include "coded/CodedFrame.h"
#include "format/BeaconFormat.h"

struct SCompletedBlock
{
    unsigned char bytes[CBlockFramer::kBlockBytes]; // data and CRC, repaired if it was
    int nCrcOk;                                     // 1 the CRC holds (maybe repaired), 0 not
    int nRepairedBits;                              // decisions the repair flipped: 0, 1 or 2
    // How many passes before the pass that reports it the block completed: 0, unless the
    // receiver found it by demodulating its look-back again.
    int nPassesAgo = 0;
};

struct SPassResult
{
    // The longest buffer the demodulator takes in one call: one pass.
    static constexpr int kMaxSamples = BeaconFormat::kPassSamples;
    // Decision instants are at least kMinInstantSpacing samples apart.
    static constexpr int kMaxBits = (kMaxSamples - 1) / CSymbolTiming::kMinInstantSpacing + 1;
    // A block spans more than 4000 data instants: at most one completes in a buffer.
    static constexpr int kMaxBlocks = 1;

    int nState = 0; // the receiver state after the buffer (0, 1 or 2)

    // One value per data bit decided, in order of decision (the bits that the data
    // register and thus the block framing take). A value > 0 means the bit was decided
    // as 1, any other value 0. Its magnitude is the magnitude of the differential
    // detector's decision variable, the reliability that block repair uses, which
    // dReliability holds as well.
    int nBits = 0;
    double dSoftBits[kMaxBits];
    double dReliability[kMaxBits];
    // The coded frames' input: bits decided on whole bits (each bit's two halves combined
    // before the comparison with the previous bit), > 0 for a reversal, from the
    // half-bits' matched integrals rather than the low-pass samples that the block framing
    // decides on. With the differential detector these are the same bits as above
    // (nWholeBits == nBits); with the coherent one they are taken at the instants that
    // CBitAlignment finds to end bits, which the block framer's alternation need not be
    // where no idle bytes come through.
    int nWholeBits = 0;
    double dWholeBitSoft[kMaxBits];
    // The same bits' complex matched outputs (the two half-bit integrals' difference, in
    // the demodulator's oscillator frame): dWholeBitSoft is -Re(z_k conj(z_k-1)) of these.
    double dWholeBitI[kMaxBits];
    double dWholeBitQ[kMaxBits];

    // Blocks completed in the buffer, in order.
    int nBlocks = 0;
    SCompletedBlock blocks[kMaxBlocks];

    // Coded frames found in the stream of soft decisions by the pass's bits, in order
    // (filled by the receive pass when it searches for them; the demodulator leaves it). A
    // pass holds far fewer bits than a frame, so one frame a pass is usual; more wait for
    // the next pass.
    static constexpr int kMaxCodedFrames = 4;
    int nCodedFrames = 0;
    SCodedFrame codedFrames[kMaxCodedFrames];
};

// Between two completed blocks lie at least the 515 byte times of the second.
static_assert(SPassResult::kMaxBlocks == 1 &&
                  (CBlockFramer::kBlockBytes + 1) * 8 * CSymbolTiming::kMinInstantSpacing >
                      SPassResult::kMaxSamples,
              "more blocks can complete in one buffer than the result holds");
