// The host's own decoders: a standalone receiver behind an opaque handle, for recordings
// decoded as fast as the host feeds them.
#include "quadrel.h"

#include "format/BeaconFormat.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <cstring>
#include <new>

static_assert(RX_PASS_SAMPLES == kPassSamples, "one pass of the worker is one decoder pass");
static_assert(RX_BLOCK_BYTES == CBlockFramer::kBlockBytes, "a decoded block is a posted block");

struct tagQuadrelDecoder
{
    CStandaloneReceiver receiver;
};

extern "C"
{

    HDECODER fnCreateDecoder(int nHz)
    {
        auto* pDecoder = new (std::nothrow) tagQuadrelDecoder;
        if (!pDecoder)
            return nullptr;
        const int nTuned =
            nHz <= 0 ? BeaconFormat::kRestingFrequencyHz
                     : std::clamp(nHz, BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz);
        pDecoder->receiver.Start(nullptr, nTuned);
        return pDecoder;
    }

    int fnDecodePass(HDECODER hDecoder, const double* pSamples, int* pnBlocks)
    {
        if (pnBlocks)
            *pnBlocks = 0;
        if (!hDecoder || !pSamples)
            return -1;
        const int nState = hDecoder->receiver.Pass(pSamples, nullptr);
        if (pnBlocks)
            *pnBlocks = hDecoder->receiver.LastPass().nBlocks;
        return nState;
    }

    int fnGetDecodedBlock(HDECODER hDecoder, unsigned char* pDst)
    {
        if (!hDecoder || !pDst || hDecoder->receiver.LastPass().nBlocks == 0)
            return -1;
        const SCompletedBlock& block = hDecoder->receiver.LastPass().blocks[0];
        std::memcpy(pDst, block.bytes, RX_BLOCK_BYTES);
        return block.nCrcOk ? 1 : 0;
    }

    int fnGetDecoderFrequency(HDECODER hDecoder)
    {
        return hDecoder ? hDecoder->receiver.Demodulator().GetFrequency() : 0;
    }

    void fnDestroyDecoder(HDECODER hDecoder)
    {
        delete hDecoder;
    }
}
