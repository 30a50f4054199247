// Runs a program of the project as a user would: in a directory, its output in files
// there, optionally its standard input from a pipe the test writes. The child starts with
// every signal at its default action and none blocked, whatever the test runner was
// started with, unless the test asks for signals ignored, as a script's background job
// (SIGINT) or nohup (SIGHUP) starts a program.
#pragma once

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Where the child's standard output goes.
enum class EStdout
{
    File,       // stdout.txt in its directory
    ReaderGone, // a pipe whose reader has already left, as after "| head -1"
    Unread      // a pipe the test holds and never reads: writes stall once it is full
};

class CChildProcess
{
public:
    // Output goes to stdout.txt (unless stdoutTo says otherwise) and stderr.txt in dir.
    CChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& dir, bool bPipeStdin = false,
                  EStdout stdoutTo = EStdout::File, std::initializer_list<int> ignoredSignals = {})
        : m_dir(dir), m_program(program)
    {
        const bool bReaderGone = stdoutTo != EStdout::File;
        // The test's ends are closed on exec: another child must not hold them open.
        int pipeFds[2] = {-1, -1};
        if (bPipeStdin && ::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        int goneFds[2] = {-1, -1};
        if (bReaderGone && ::pipe2(goneFds, O_CLOEXEC) != 0)
            return;
        if (stdoutTo == EStdout::ReaderGone)
            ::close(goneFds[0]);
        // Signals to start ignored are set by a shell that then becomes the program, as a
        // script or nohup does: a sanitizer's own signal handling in this process would
        // not pass an ignored disposition on through exec.
        std::vector<std::string> command{program};
        if (ignoredSignals.size() > 0)
        {
            std::string script = "trap ''";
            for (const int nSignal : ignoredSignals)
                script.append(" ").append(std::to_string(nSignal));
            script.append("; exec \"$0\" \"$@\"");
            command = {"/bin/sh", "-c", script, program};
        }
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (const std::string& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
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
            for (int nSignal = 1; nSignal < NSIG; ++nSignal)
                ::signal(nSignal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (bReaderGone)
            ::close(goneFds[1]);
        if (stdoutTo == EStdout::Unread)
            m_nStdoutHeld = goneFds[0];
        if (bPipeStdin)
        {
            ::close(pipeFds[0]);
            m_nStdin = pipeFds[1];
        }
    }

    ~CChildProcess()
    {
        CloseStdin();
        if (m_nStdoutHeld >= 0)
            ::close(m_nStdoutHeld);
        if (m_nPid > 0 && !m_bWaited)
        {
            ::kill(m_nPid, SIGKILL);
            Wait();
        }
    }

    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_nPid > 0; }
    pid_t Pid() const { return m_nPid; }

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
        if (!m_bWaited)
        {
            ::waitpid(m_nPid, &m_nStatus, 0);
            m_bWaited = true;
        }
        return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
    }

    // Like Wait, but gives up at deadline: kStillRunning then.
    static constexpr int kStillRunning = -2;
    int WaitUntil(std::chrono::steady_clock::time_point deadline)
    {
        while (!HasEnded())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return kStillRunning;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
    }

    // Without waiting: whether the child has ended (and is reaped).
    bool HasEnded()
    {
        if (m_bWaited)
            return true;
        int nStatus = 0;
        if (::waitpid(m_nPid, &nStatus, WNOHANG) != m_nPid)
            return false;
        m_bWaited = true;
        m_nStatus = nStatus;
        return true;
    }

    // The signal that ended the child, 0 when it exited or still runs.
    int TermSignal() const { return m_bWaited && WIFSIGNALED(m_nStatus) ? WTERMSIG(m_nStatus) : 0; }

    // Whether the running program has taken charge of nSignal as the kernel sees it: the
    // signal is caught by a handler or blocked (waited for), not at its default action
    // nor ignored.
    bool Handles(int nSignal) const
    {
        // Not the shell that sets ignored signals: the program itself, once it runs.
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(m_nPid) + "/exe", error) !=
            std::filesystem::canonical(m_program, error))
            return false;
        std::ifstream status("/proc/" + std::to_string(m_nPid) + "/status");
        uint64_t nBlocked = 0, nCaught = 0;
        for (std::string line; std::getline(status, line);)
        {
            if (line.rfind("SigBlk:", 0) == 0)
                nBlocked = std::stoull(line.substr(7), nullptr, 16);
            else if (line.rfind("SigCgt:", 0) == 0)
                nCaught = std::stoull(line.substr(7), nullptr, 16);
        }
        // A mask that blocks even SIGUSR2 and SIGALRM, which none of the programs wait for,
        // is a moment's (a sanitizer's runtime blocks everything while it creates a
        // thread), not the program's own say: ask again later.
        const uint64_t nMomentary = uint64_t{1} << (SIGUSR2 - 1) | uint64_t{1} << (SIGALRM - 1);
        if ((nBlocked & nMomentary) == nMomentary)
            nBlocked = 0;
        return ((nBlocked | nCaught) >> (nSignal - 1) & 1) != 0;
    }

    // Whether the running program leaves nSignal ignored, as the kernel sees it.
    bool Ignores(int nSignal) const
    {
        std::ifstream status("/proc/" + std::to_string(m_nPid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigIgn:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (nSignal - 1) & 1) != 0;
        return false;
    }

    // EStdout::Unread: the bytes written and waiting in the pipe.
    int StdoutWaiting() const
    {
        int nBytes = 0;
        return ::ioctl(m_nStdoutHeld, FIONREAD, &nBytes) == 0 ? nBytes : 0;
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
    std::string m_program;
    pid_t m_nPid = -1;
    int m_nStdin = -1;
    int m_nStdoutHeld = -1;
    bool m_bWaited = false;
    int m_nStatus = 0;
};
