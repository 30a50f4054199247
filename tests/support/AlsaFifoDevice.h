// Real ALSA capture without a sound card, for any test framework: the process's ALSA
// configuration makes the default capture device read its audio from a FIFO that the
// test feeds. A FIFO that is held open but not written gives a real input time-out.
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

class CAlsaFifoDevice
{
public:
    // Points ALSA at a configuration of its own; the FIFO is made and held open, so
    // that opening the device never waits for a writer.
    CAlsaFifoDevice()
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("quadrel_alsa_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_fifo = (m_dir / "capture.fifo").string();
        std::filesystem::remove(m_fifo);
        m_bFifoMade = ::mkfifo(m_fifo.c_str(), 0600) == 0;
        m_nFd = ::open(m_fifo.c_str(), O_RDWR | O_CLOEXEC);

        const std::string config = (m_dir / "asound.conf").string();
        std::ofstream(config) << "pcm.!default {\n"
                                 "    type file\n"
                                 "    slave.pcm { type null }\n"
                                 "    file \"/dev/null\"\n"
                                 "    infile \""
                              << m_fifo << "\"\n    format \"raw\"\n}\n";
        const char* pszOld = std::getenv("ALSA_CONFIG_PATH");
        m_bHadConfigPath = pszOld != nullptr;
        if (pszOld)
            m_oldConfigPath = pszOld;
        ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    }

    // Gives the process its own ALSA configuration back, so later tests are unaffected.
    ~CAlsaFifoDevice()
    {
        Release();
        if (m_bHadConfigPath)
            ::setenv("ALSA_CONFIG_PATH", m_oldConfigPath.c_str(), 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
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
    std::filesystem::path m_dir;
    std::string m_fifo;
    bool m_bFifoMade = false;
    int m_nFd = -1;
    bool m_bHadConfigPath = false;
    std::string m_oldConfigPath;
};
