// Runs a program of the project as a user would: in a directory, its output in files
// there, optionally its standard input from a pipe the test writes.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class CChildProcess
{
public:
    // Output goes to stdout.txt and stderr.txt in dir; with bReaderGone standard output is
    // instead a pipe whose reader has already left, as after "| head -1".
    CChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& dir, bool bPipeStdin = false,
                  bool bReaderGone = false)
        : m_dir(dir)
    {
        int pipeFds[2] = {-1, -1};
        if (bPipeStdin && ::pipe(pipeFds) != 0)
            return;
        int goneFds[2] = {-1, -1};
        if (bReaderGone && ::pipe(goneFds) != 0)
            return;
        if (bReaderGone)
            ::close(goneFds[0]);
        m_nPid = ::fork();
        if (m_nPid == 0)
        {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            const int nOut =
                bReaderGone ? goneFds[1] : ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int nErr = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int nIn = bPipeStdin ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
            ::dup2(nIn, 0);
            ::dup2(nOut, 1);
            ::dup2(nErr, 2);
            if (bPipeStdin)
                ::close(pipeFds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        if (bReaderGone)
            ::close(goneFds[1]);
        if (bPipeStdin)
        {
            ::close(pipeFds[0]);
            m_nStdin = pipeFds[1];
        }
    }

    ~CChildProcess()
    {
        CloseStdin();
        if (m_nPid > 0 && !m_bWaited)
        {
            ::kill(m_nPid, SIGKILL);
            Wait();
        }
    }

    bool Started() const { return m_nPid > 0; }

    bool WriteStdin(const void* pBytes, size_t nBytes)
    {
        const char* p = static_cast<const char*>(pBytes);
        while (nBytes > 0)
        {
            const ssize_t nWritten = ::write(m_nStdin, p, nBytes);
            if (nWritten <= 0)
                return false;
            p += nWritten;
            nBytes -= static_cast<size_t>(nWritten);
        }
        return true;
    }

    void CloseStdin()
    {
        if (m_nStdin >= 0)
            ::close(m_nStdin);
        m_nStdin = -1;
    }

    void Signal(int nSignal) { ::kill(m_nPid, nSignal); }

    // The exit code, or -1 when it did not exit normally.
    int Wait()
    {
        int nStatus = 0;
        ::waitpid(m_nPid, &nStatus, 0);
        m_bWaited = true;
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }

    std::string Out() const { return Read(m_dir / "stdout.txt"); }
    std::string Err() const { return Read(m_dir / "stderr.txt"); }

private:
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
    pid_t m_nPid = -1;
    int m_nStdin = -1;
    bool m_bWaited = false;
};
