// Fuzz target for the coded frames' stream receiver: whatever soft values arrive, in
// whatever chunks, it must neither crash nor read outside its buffers, and it must never
// queue a frame as good whose codewords did not both decode. The input is a little
// program: each operation pushes values (raw doubles, clean frames built from the input,
// data-like runs, runs of values that are no numbers or absurdly large), alone or with
// complex outputs for the coherent detector, or flushes, resets or drains the receiver.
#include "coded/CodedFrameEncoder.h"
#include "coded/CodedFrameReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

constexpr size_t kMostValues = 50000; // per input (some ten frames), to keep runs fast

class CReader
{
public:
    CReader(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool AtEnd() const { return m_nAt >= m_nSize; }
    uint8_t Byte() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0; }
    double Double()
    {
        uint64_t nBits = 0;
        for (int i = 0; i < 8; ++i)
            nBits |= static_cast<uint64_t>(Byte()) << (8 * i);
        double dValue;
        std::memcpy(&dValue, &nBits, sizeof dValue);
        return dValue;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

void Check(bool bHolds)
{
    if (!bHolds)
        __builtin_trap();
}

void Drain(CCodedFrameReceiver& receiver, int64_t nPushed)
{
    SCodedFrame frame;
    while (receiver.PopFrame(&frame))
    {
        Check(frame.nStart >= 0 && frame.nStart + kCodedFrameSymbols <= nPushed);
        Check(frame.bOk == (!frame.CodewordFailed(0) && !frame.CodewordFailed(1)));
        for (int j = 0; j < kRsCodewords; ++j)
            Check(frame.corrected[j] >= 0 && frame.corrected[j] <= kRsMaxErrors &&
                  (frame.corrected[j] == 0 || !frame.CodewordFailed(j)));
        Check(!(frame.dSyncScore > 1.0));
    }
    Check(receiver.QueuedFrames() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::unique_ptr<CCodedFrameReceiver> receiver =
        std::make_unique<CCodedFrameReceiver>();
    static std::vector<double> values, inPhase, quadrature;
    receiver->Reset();
    CReader input(pData, nSize);
    int64_t nPushed = 0;
    size_t nTotal = 0;

    while (!input.AtEnd() && nTotal < kMostValues)
    {
        values.clear();
        const uint8_t nOperation = input.Byte();
        const uint8_t nArgument = input.Byte();
        switch (nOperation % 7)
        {
        case 0: // raw doubles
            for (int i = 0; i <= nArgument && !input.AtEnd(); ++i)
                values.push_back(input.Double());
            break;
        case 1: // a frame of payload bytes from the input, scaled, maybe inverted, some
                // values overwritten
        {
            CodedPayload payload{};
            for (unsigned char& nByte : payload)
                nByte = input.Byte();
            const double dScale =
                std::ldexp(nArgument & 0x80 ? -1.0 : 1.0, (nArgument & 0x7F) - 64);
            for (unsigned char nSymbol : EncodeCodedFrame(payload))
                values.push_back(nSymbol ? dScale : -dScale);
            for (int n = input.Byte(); n > 0; --n)
            {
                const size_t nAt = (input.Byte() * 256u + input.Byte()) % values.size();
                values[nAt] = input.Double();
            }
            break;
        }
        case 2: // data-like values of one size
            for (int i = 0; i < 64 * (nArgument + 1); ++i)
                values.push_back((input.Byte() & 1) ? 1.0 : -1.0);
            break;
        case 3: // values that are no numbers, infinite, huge, tiny or negative zero
        {
            const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -0.0,
                                      0.0};
            for (int i = 0; i < 32 * (nArgument + 1); ++i)
                values.push_back(special[(nArgument + i) % 8]);
            break;
        }
        case 4:
            receiver->Flush();
            break;
        case 5:
            receiver->Reset();
            nPushed = 0;
            break;
        default:
            Drain(*receiver, nPushed);
            break;
        }

        // With the operation's top bit, complex outputs go with the values, for the
        // coherent detector: the values themselves and, in quadrature, the values read
        // backwards, so that whatever the values hold reaches its tracker too.
        const bool bComplex = (nOperation & 0x80) != 0;
        if (bComplex)
        {
            inPhase.assign(values.begin(), values.end());
            quadrature.assign(values.rbegin(), values.rend());
        }
        // Pushed in chunks of a length the input chooses; 0 means all at once.
        const size_t nChunk = values.empty() ? 0 : input.Byte() * 37u;
        for (size_t nAt = 0; nAt < values.size();)
        {
            const size_t nCount =
                nChunk == 0 ? values.size() : std::min(nChunk, values.size() - nAt);
            if (bComplex)
                receiver->Push(values.data() + nAt, inPhase.data() + nAt, quadrature.data() + nAt,
                               static_cast<int>(nCount));
            else
                receiver->Push(values.data() + nAt, static_cast<int>(nCount));
            nAt += nCount;
            nPushed += static_cast<int64_t>(nCount);
            Check(receiver->QueuedFrames() <= CCodedFrameReceiver::kQueueCapacity);
        }
        nTotal += values.size();
    }
    receiver->Flush();
    Drain(*receiver, nPushed);
    return 0;
}
