/*
 * Judges after the fact whether the engine's dump was written, by file type, modification time and
 * line count, and finds a reason to show when it was not.
 */
#include "CorrelationDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kDumpName = "CorData.prn";
constexpr int kDumpLines = 231;

// Why the file cannot be written here, in the system's words; creates nothing.
std::string WhyNotWritable()
{
    struct stat info = {};
    if (::stat(kDumpName, &info) != 0)
        return ::access(".", W_OK) != 0 ? std::strerror(errno) : "it was not written";
    // Append mode tries the write permission without emptying an older dump; the stat above has
    // found the file.
    std::FILE* pFile = std::fopen(kDumpName, "a");
    if (!pFile)
        return std::strerror(errno);
    std::fclose(pFile);
    return "it was not rewritten";
}

} // namespace

bool CorrelationDumpWritten(std::time_t nSince, std::string* pProblem)
{
    struct stat info = {};
    if (::stat(kDumpName, &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime < nSince)
    {
        *pProblem = WhyNotWritable();
        return false;
    }
    std::ifstream file(kDumpName);
    int nLines = 0;
    for (std::string line; std::getline(file, line);)
        ++nLines;
    // getline also counts a last line without its newline, so a cut inside the final line is not
    // noticed here.
    if (nLines != kDumpLines)
    {
        *pProblem = "it holds " + std::to_string(nLines) + " of its " + std::to_string(kDumpLines) +
                    " lines (disk full?)";
        return false;
    }
    return true;
}
