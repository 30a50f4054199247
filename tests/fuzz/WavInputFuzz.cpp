// Fuzz target for recordings from strangers: the RIFF reader, the engine's WAV source
// (probe, open for a run, every pass) and the headless receiver's input path.
#include "SampleInput.h"
#include "sources/WaveFileIn.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// One in-memory file, rewritten for every input: no disk in the loop.
const std::string& InputPath()
{
    static const std::string path = []
    {
        const int nFd = memfd_create("fuzz-input.wav", 0);
        return "/proc/self/fd/" + std::to_string(nFd);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string& path = InputPath();
    const int nFd = std::stoi(path.substr(path.rfind('/') + 1));
    if (::ftruncate(nFd, 0) != 0 || ::pwrite(nFd, pData, nSize, 0) != static_cast<ssize_t>(nSize))
        return 0;

    static double samples[2048];
    {
        CWaveFileIn wave;
        WAVEFORMATEX format{};
        unsigned nCount = 0;
        wave.Open(path.c_str(), &format, 0, &nCount);
        if (wave.Open(path.c_str(), &format, 2048, &nCount) == 0)
            while (wave.Read(samples, 2048) > 0)
            {
            }
        wave.Close();
    }
    {
        CSampleInput input;
        std::string error;
        if (input.Open(path, SRecordingOptions{}, -1, &error)) // a file: nothing to stop
            while (input.Read(samples, 2048, &error) > 0)
            {
            }
    }
    return 0;
}
