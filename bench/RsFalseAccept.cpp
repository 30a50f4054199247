// Coded frames' integrity and cost. First the Reed-Solomon decoder's false accepts:
// random 320-byte blocks, as the trellis decoder yields them from a false sync or a
// hopeless frame, each split into its two codewords and decoded; a codeword that decodes
// is a false accept, a frame whose two codewords both decode a false frame. Then the time
// to decode one frame (Viterbi and Reed-Solomon) from soft values near the threshold, and
// the allocations of the stream receiver once it is built.
// Usage: bench_rs_false_accept [RANDOM_FRAMES] [TIMED_FRAMES]   (default 1000000, 200)
#include "AllocationCounter.h"
#include "SymbolChannel.h"
#include "coded/CodedFrameDecoder.h"
#include "coded/CodedFrameEncoder.h"
#include "coded/CodedFrameReceiver.h"
#include "coded/CodewordLayout.h"
#include "coded/ReedSolomonDecoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Reads the steady clock, so a change of the system time during a run cannot distort the result.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The switch has no default, which lets a compiler warn when a new status is left out; the final
// "?" covers a value outside the enumeration. Ok is worded as a false accept because the words
// decoded here are random, never encoded.
const char* StatusName(ERsDecodeStatus status)
{
    switch (status)
    {
    case ERsDecodeStatus::Ok:
        return "decoded (false accept)";
    case ERsDecodeStatus::TooManyErrors:
        return "locator degree above 16";
    case ERsDecodeStatus::RootCountMismatch:
        return "roots fewer than the degree";
    case ERsDecodeStatus::ErrorInVirtualZeros:
        return "error among the left-out zeros";
    case ERsDecodeStatus::SyndromesAfterCorrection:
        return "syndromes left after correction";
    }
    return "?";
}

void FalseAccepts(long nFrames)
{
    // The fixed seed gives the same blocks on each run, so counts can be compared across decoder
    // changes.
    std::mt19937_64 engine(20261217);
    std::map<ERsDecodeStatus, long> statuses;
    long nFalseFrames = 0;
    unsigned char block[kRsBlockBytes];
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < nFrames; ++n)
    {
        // One 64-bit draw fills eight bytes, so 320 bytes take 40 draws. The block size must stay
        // a multiple of 8, or the inner loop would write past the end.
        for (int i = 0; i < kRsBlockBytes; i += 8)
        {
            const uint64_t nBits = engine();
            for (int b = 0; b < 8; ++b)
                block[i + b] = static_cast<unsigned char>(nBits >> (8 * b));
        }
        int nGood = 0;
        for (int j = 0; j < kRsCodewords; ++j)
        {
            unsigned char word[kRsLength];
            GatherCodeword(block, j, word);
            int nCorrected = 0;
            const ERsDecodeStatus status = RsDecode(word, &nCorrected);
            ++statuses[status];
            // Adds 0 or 1. With one of the two codewords decoded, nGood is 1: the codeword shows
            // up in the status counts, but the frame is not a false one.
            nGood += status == ERsDecodeStatus::Ok;
        }
        nFalseFrames += nGood == kRsCodewords;
    }
    const double dSeconds = SecondsSince(start);
    // The time covers drawing the blocks and gathering the codewords as well as decoding. For
    // 1000000 frames the divisor is 2000000 codewords, so 10 s would print as 5 us.
    std::printf("Reed-Solomon on %ld random frames (%ld codewords), %.1f s, %.2f us per "
                "codeword\n",
                nFrames, kRsCodewords * nFrames, dSeconds,
                1e6 * dSeconds / (kRsCodewords * nFrames));
    // The map holds only statuses that occurred, so a run without false accepts prints no line for
    // them rather than a zero.
    for (const auto& [status, nCount] : statuses)
        std::printf("  %-34s %10ld\n", StatusName(status), nCount);
    std::printf("  frames with both codewords decoded %ld\n", nFalseFrames);
}

void DecodeTime(int nFrames)
{
    std::mt19937 engine(5);
    // One decoder serves all frames and is built before the allocation count is read, so its
    // construction is not charged to the decoding.
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    for (double dEsN0 : {2.0, 8.0})
    {
        // All frames are encoded and sent through the channel before the clock starts; only
        // decoding is timed.
        std::vector<std::vector<double>> frames;
        std::vector<CodedPayload> payloads;
        for (int n = 0; n < nFrames; ++n)
        {
            CodedPayload payload;
            for (unsigned char& b : payload)
                b = static_cast<unsigned char>(engine());
            const CodedFrameSymbols symbols = EncodeCodedFrame(payload);
            // Each frame gets a channel seeded from the engine, so its noise differs from frame to
            // frame yet repeats from run to run.
            CSymbolChannel channel(dEsN0, engine());
            std::vector<double> soft(kCodedFrameSymbols);
            channel.Send(symbols.data(), symbols.size(), soft.data());
            frames.push_back(std::move(soft));
            payloads.push_back(payload);
        }
        int nGood = 0;
        const std::size_t nAllocations = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < nFrames; ++n)
        {
            SCodedFrame frame;
            // The payload is compared only after Decode reports success, so a frame accepted with
            // wrong contents does not count as good.
            nGood += decoder->Decode(frames[n].data(), &frame) && frame.payload == payloads[n];
        }
        const double dSeconds = SecondsSince(start);
        // The allocation count is read while the arguments are evaluated, before printf runs, so
        // printing adds nothing to it.
        std::printf("Frame decode at Es/N0 %.1f dB: %.3f ms per frame (%d of %d good), %zu "
                    "allocations\n",
                    dEsN0, 1e3 * dSeconds / nFrames, nGood, nFrames,
                    AllocationCount() - nAllocations);
    }
}

// A minute of stream with four frames, pushed in the receive pass's chunk sizes.
void ReceiverCost()
{
    std::mt19937 engine(6);
    CSymbolChannel channel(3.0, 6);
    std::vector<double> stream;
    for (int n = 0; n < 4; ++n)
    {
        // 600 random symbols precede each frame, so the receiver has to find where it starts. They
        // pass through the same channel as the frame.
        for (int i = 0; i < 600; ++i)
            stream.push_back(channel.Send(static_cast<int>(engine() & 1)));
        CodedPayload payload;
        for (unsigned char& b : payload)
            b = static_cast<unsigned char>(engine());
        for (unsigned char nSymbol : EncodeCodedFrame(payload))
            stream.push_back(channel.Send(nSymbol));
    }
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    const std::size_t nAllocations = AllocationCount();
    int nGood = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t nAt = 0; nAt < stream.size(); nAt += 102)
    {
        // The last chunk is cut to what remains, so the receiver never reads past the end of the
        // stream.
        receiver->Push(stream.data() + nAt,
                       static_cast<int>(std::min<size_t>(102, stream.size() - nAt)));
        SCodedFrame frame;
        // Finished frames are drained after every push, within the timed span. Payloads are not
        // kept for comparison here: good means only that the receiver set bOk.
        while (receiver->PopFrame(&frame))
            nGood += frame.bOk;
    }
    receiver->Flush(); // the last frame ends with the stream
    SCodedFrame frame;
    while (receiver->PopFrame(&frame))
        nGood += frame.bOk;
    const double dSeconds = SecondsSince(start);
    // At 400 values per second, the 600 symbols ahead of a frame last 1.5 s.
    std::printf("Stream receiver: %zu values (%.1f s of signal) in %.3f s, %d of 4 frames good, "
                "%zu allocations\n",
                stream.size(), stream.size() / 400.0, dSeconds, nGood,
                AllocationCount() - nAllocations);
}

} // namespace

int main(int argc, char** argv)
{
    const long nRandomFrames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int nTimedFrames = argc > 2 ? std::atoi(argv[2]) : 200;
    // Each of the three parts seeds its own generators, so changing one count leaves the data of
    // the other parts unchanged.
    FalseAccepts(nRandomFrames);
    DecodeTime(nTimedFrames);
    ReceiverCost();
    return 0;
}
