/*
 * Creates the file for --record, passes the samples on to a WAV writer and reports the length at
 * the end. Open makes the file itself first and then lets the writer replace it. With no path the
 * writer stays closed, and Write and Finish do nothing and succeed, so a caller need not ask
 * whether recording is on.
 */
#include "InputRecording.h"

#include "BeaconFormat.h"
#include "StandardError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool CreateRecordingFile(const std::string& path, bool bForce, std::string* pError)
{
    // O_EXCL makes the test for an existing file and its creation one step, so a file that appears
    // in between is not overwritten. O_TRUNC empties the old one instead.
    const int nFd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (bForce ? O_TRUNC : O_EXCL), 0666);
    if (nFd >= 0)
    {
        ::close(nFd);
        return true;
    }
    *pError = errno == EEXIST ? "--record: '" + path + "' exists; --force replaces it"
                              : "--record: cannot create '" + path + "': " + std::strerror(errno);
    return false;
}

std::string RecordedText(const std::string& path, unsigned long long nSamples)
{
    char text[96];
    std::snprintf(text, sizeof text, "recorded %.1f s (%llu samples) to ",
                  static_cast<double>(nSamples) / BeaconFormat::kSampleRate, nSamples);
    return text + ("'" + path + "'");
}

bool CInputRecording::Open(const SOptions& options, std::string* pError)
{
    if (options.recordPath.empty())
        return true;
    // Made by us, now, so the writer may replace it.
    return CreateRecordingFile(options.recordPath, options.bForce, pError) &&
           m_Writer.Open(options.recordPath, BeaconFormat::kSampleRate, 0, true, pError);
}

void CInputRecording::Write(const double* pSamples, int nSamples)
{
    if (m_Writer.IsOpen())
        m_Writer.Write(pSamples, static_cast<size_t>(nSamples));
}

bool CInputRecording::Finish()
{
    if (!m_Writer.IsOpen())
        return true;
    std::string error;
    // Taken before Finish because both outcomes below report it.
    const unsigned long long nSamples = m_Writer.Frames();
    if (!m_Writer.Finish(&error))
    {
        Warn("--record: " + error + "; " + std::to_string(nSamples) +
             " samples were given to it before");
        return false;
    }
    Inform("quadrel-rx: %s\n", RecordedText(m_Writer.Path(), nSamples).c_str());
    return true;
}
