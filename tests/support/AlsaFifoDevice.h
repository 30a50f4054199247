// Real ALSA capture without a sound card, for any test framework: the process's ALSA
// configuration makes the default capture device read its audio from a file, the FIFO
// that the test feeds or /dev/zero. A FIFO that is held open but not written gives a
// real input time-out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Points ALSA (ALSA_CONFIG_PATH, for this process and the children it starts) at a
// configuration of its own in dir whose default capture device reads raw 16-bit audio
// from infile (the `file` plugin over a `null` slave); gives the old setting back at the
// end, so later tests are unaffected.
class CAlsaCaptureConfig
{
public:
    CAlsaCaptureConfig(const std::filesystem::path& dir, const std::string& infile)
    {
        const std::string config = (dir / "asound.conf").string();
        std::ofstream(config) << "pcm.!default {\n"
                                 "    type file\n"
                                 "    slave.pcm { type null }\n"
                                 "    file \"/dev/null\"\n"
                                 "    infile \""
                              << infile << "\"\n    format \"raw\"\n}\n";
        const char* pszOld = std::getenv("ALSA_CONFIG_PATH");
        m_bHadConfigPath = pszOld != nullptr;
        if (pszOld)
            m_oldConfigPath = pszOld;
        ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    }

    ~CAlsaCaptureConfig()
    {
        if (m_bHadConfigPath)
            ::setenv("ALSA_CONFIG_PATH", m_oldConfigPath.c_str(), 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
    }

    CAlsaCaptureConfig(const CAlsaCaptureConfig&) = delete;
    CAlsaCaptureConfig& operator=(const CAlsaCaptureConfig&) = delete;

private:
    bool m_bHadConfigPath = false;
    std::string m_oldConfigPath;
};

class CAlsaFifoDevice
{
public:
    // The FIFO is made and held open, so that opening the device never waits for a writer.
    CAlsaFifoDevice()
        : m_dir(MakeDirectory()), m_fifo((m_dir / "capture.fifo").string()),
          m_bFifoMade(::mkfifo(m_fifo.c_str(), 0600) == 0),
          m_nFd(::open(m_fifo.c_str(), O_RDWR | O_CLOEXEC)), m_Config(m_dir, m_fifo)
    {
    }

    ~CAlsaFifoDevice()
    {
        Release();
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    CAlsaFifoDevice(const CAlsaFifoDevice&) = delete;
    CAlsaFifoDevice& operator=(const CAlsaFifoDevice&) = delete;

    const std::string& FifoPath() const { return m_fifo; }

    // The FIFO exists and is held open.
    bool IsReady() const { return m_bFifoMade && m_nFd >= 0; }

    // Writes samples as the sound card would deliver them (16-bit little-endian).
    bool WriteSamples(const std::vector<int16_t>& samples)
    {
        std::vector<unsigned char> bytes(samples.size() * 2);
        for (size_t n = 0; n < samples.size(); ++n)
        {
            bytes[2 * n] = static_cast<unsigned char>(samples[n] & 0xFF);
            bytes[2 * n + 1] = static_cast<unsigned char>((samples[n] >> 8) & 0xFF);
        }
        size_t nDone = 0;
        while (nDone < bytes.size())
        {
            const ssize_t nWritten = ::write(m_nFd, bytes.data() + nDone, bytes.size() - nDone);
            if (nWritten <= 0)
                return false;
            nDone += static_cast<size_t>(nWritten);
        }
        return true;
    }

    // Closes the writing end: a capture thread blocked on the FIFO gets its end of file.
    void Release()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = -1;
    }

private:
    static std::filesystem::path MakeDirectory()
    {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("quadrel_alsa_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir / "capture.fifo");
        return dir;
    }

    std::filesystem::path m_dir;
    std::string m_fifo;
    bool m_bFifoMade = false;
    int m_nFd = -1;
    CAlsaCaptureConfig m_Config;
};
