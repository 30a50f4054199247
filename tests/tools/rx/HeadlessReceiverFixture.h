// The headless receiver as its users run it, for the tests that start it: runs in a
// scratch directory with their output and exit status, recordings of the beacon, and
// the blocks read back from the JSON lines.
#pragma once

#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

struct SRunResult
{
    int nExit = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HeadlessReceiver : public ::testing::Test
{
protected:
    // Runs the receiver in the scratch directory with the given arguments; its standard
    // output goes to stdoutFile when one is given.
    SRunResult Run(const std::string& args, const std::string& stdinFile = "",
                   const std::string& stdoutFile = "")
    {
        return RunShell("'" QUADREL_RX "' " + args +
                            (stdinFile.empty() ? " </dev/null" : " <'" + stdinFile + "'"),
                        stdoutFile);
    }

    // Runs shell commands in the scratch directory, their output collected.
    SRunResult RunShell(const std::string& commands, const std::string& stdoutFile = "")
    {
        const fs::path out = stdoutFile.empty() ? m_dir / "stdout.txt" : fs::path(stdoutFile);
        const fs::path err = m_dir / "stderr.txt";
        const std::string command = "cd '" + m_dir.Path().string() + "' && { " + commands +
                                    "; } >'" + out.string() + "' 2>'" + err.string() + "'";
        SRunResult result;
        const int nStatus = std::system(command.c_str());
        result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        if (stdoutFile.empty())
            result.out = ReadFile(out);
        result.err = ReadFile(err);
        return result;
    }

    // The receiver reading file twice: redirected to standard input, then from a pipe.
    SRunResult RunPiped(const std::string& args, const std::string& file)
    {
        const std::string rx = "'" QUADREL_RX "' " + args + " -";
        return RunShell(rx + " <'" + file + "' && cat '" + file + "' | " + rx);
    }

    std::string Recording(const std::vector<BlockData>& blocks, const char* name = "rec.wav")
    {
        SBeaconOptions options;
        options.dCarrierOffsetHz = 3.0;
        options.nIdleBetween = 20;
        m_samples = SynthesizeBeacon(blocks, options);
        const std::string path = (m_dir / name).string();
        std::string error;
        EXPECT_TRUE(WriteWavFile(path, m_samples, 8000, &error)) << error;
        return path;
    }

    // The good-block logs in the scratch directory: name and content.
    std::vector<std::pair<std::string, std::string>> GoodLogs() const
    {
        std::vector<std::pair<std::string, std::string>> logs;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.size() == 11 && name[0] == 'T' && name.ends_with(".raw"))
                logs.emplace_back(name, ReadFile(entry.path()));
        }
        return logs;
    }

    CScratchDirectory m_dir{"quadrel_rx"};
    std::vector<int16_t> m_samples;
};

// How many times what occurs in text.
inline size_t Count(const std::string& text, const std::string& what)
{
    size_t nCount = 0;
    for (size_t n = text.find(what); n != std::string::npos; n = text.find(what, n + 1))
        ++nCount;
    return nCount;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Any bytes as lower-case hex: a block, a coded frame's payload.
template <typename TBytes> std::string Hex(const TBytes& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char b : bytes)
    {
        std::snprintf(pair, sizeof(pair), "%02x", b);
        hex += pair;
    }
    return hex;
}

// The blocks of the JSON lines in out, as hex, in order.
inline std::vector<std::string> JsonBlocks(const std::string& out)
{
    std::vector<std::string> blocks;
    for (const std::string& line : Lines(out))
    {
        const size_t nAt = line.find("\"bytes\":\"");
        if (nAt != std::string::npos)
            blocks.push_back(line.substr(nAt + 9, 2 * 514));
    }
    return blocks;
}

inline std::vector<std::string> Hexes(const std::vector<BlockData>& blocks)
{
    std::vector<std::string> hexes;
    for (const BlockData& block : blocks)
        hexes.push_back(Hex(FrameBlock(block)));
    return hexes;
}

// Every block twice: the input read once redirected and once through a pipe.
inline std::vector<std::string> Twice(std::vector<std::string> hexes)
{
    const std::vector<std::string> once = hexes;
    hexes.insert(hexes.end(), once.begin(), once.end());
    return hexes;
}

inline std::vector<double> Beacon(const std::vector<BlockData>& blocks, double dRate)
{
    SBeaconOptions options;
    options.dSampleRate = dRate;
    options.dCarrierOffsetHz = 3.0;
    options.nIdleBetween = 20;
    const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);
    return std::vector<double>(samples.begin(), samples.end());
}

inline std::vector<int16_t> Samples16(const std::vector<double>& signal)
{
    std::vector<int16_t> samples;
    for (double dSample : signal)
        samples.push_back(static_cast<int16_t>(dSample));
    return samples;
}
