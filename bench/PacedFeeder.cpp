// Writes a recording's samples into a file or FIFO at the pace of the air, one pass of
// 2048 samples every 256 ms, so that a live receiver can be measured on it.
// Usage: bench_paced_feed RECORDING.wav OUTPUT
#include "BeaconFormat.h"
#include "RiffReader.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: bench_paced_feed RECORDING.wav OUTPUT\n");
        return 2;
    }
    CRiffReader reader;
    SRiffChunk riff, data;
    if (!reader.Open(argv[1]) || !reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff) ||
        !reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, &data))
    {
        std::fprintf(stderr, "bench_paced_feed: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::FILE* pOut = std::fopen(argv[2], "wb");
    if (!pOut)
    {
        std::fprintf(stderr, "bench_paced_feed: cannot open '%s'\n", argv[2]);
        return 1;
    }
    constexpr long kPassBytes = 2 * BeaconFormat::kPassSamples; // 16-bit mono
    std::vector<char> pass(kPassBytes);
    auto next = std::chrono::steady_clock::now();
    long nLeft = static_cast<long>(data.nSize);
    while (nLeft > 0)
    {
        const long nBytes = reader.Read(pass.data(), nLeft < kPassBytes ? nLeft : kPassBytes);
        if (nBytes <= 0)
            break;
        if (std::fwrite(pass.data(), 1, static_cast<size_t>(nBytes), pOut) !=
                static_cast<size_t>(nBytes) ||
            std::fflush(pOut) != 0)
            return 1;
        nLeft -= nBytes;
        next += std::chrono::milliseconds(BeaconFormat::kPassMs);
        std::this_thread::sleep_until(next);
    }
    std::fclose(pOut);
    return 0;
}
