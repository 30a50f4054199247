// A real rigctld with Hamlib's dummy radio (model 1) on a free TCP port of 127.0.0.1,
// started by a test and stopped with it, and rigctl to set and read the radio.
#pragma once

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A TCP port of 127.0.0.1 that nothing listens on just now.
inline int FreeTcpPort()
{
    const int nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    int nPort = 0;
    if (::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        nPort = ntohs(address.sin_port);
    ::close(nSocket);
    return nPort;
}

inline bool AcceptsTcp(int nPort)
{
    const int nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bConnected =
        ::connect(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(nSocket);
    return bConnected;
}

// Runs a shell command in dir; its standard output and error together.
inline std::string ShellIn(const std::filesystem::path& dir, const std::string& command,
                           int* pExit = nullptr)
{
    const std::string out = (dir / "shell.txt").string();
    const int nStatus = std::system(
        ("cd '" + dir.string() + "' && " + command + " >'" + out + "' 2>&1 </dev/null").c_str());
    if (pExit)
        *pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CRigctlDaemon
{
public:
    // Starts rigctld in dir and waits until it accepts connections; Started tells.
    explicit CRigctlDaemon(const std::filesystem::path& dir) : m_dir(dir), m_nPort(FreeTcpPort())
    {
        if (m_nPort <= 0)
            return;
        m_pProcess = std::make_unique<CChildProcess>(
            "/usr/bin/rigctld",
            std::vector<std::string>{"-m", "1", "-T", "127.0.0.1", "-t", std::to_string(m_nPort)},
            dir);
        for (int n = 0; n < 100 && m_pProcess->Started() && !AcceptsTcp(m_nPort); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    bool Started() const { return m_pProcess && m_pProcess->Started() && AcceptsTcp(m_nPort); }
    void Stop() { m_pProcess.reset(); }
    int Port() const { return m_nPort; }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(m_nPort); }

    // rigctl's answer to a command ("f", "F 145950000", "M USB 2400").
    std::string Rigctl(const std::string& command) const
    {
        return ShellIn(m_dir, "/usr/bin/rigctl -m 2 -r " + Endpoint() + " " + command);
    }
    long long DialHz() const { return std::atoll(Rigctl("f").c_str()); }

private:
    std::filesystem::path m_dir;
    int m_nPort;
    std::unique_ptr<CChildProcess> m_pProcess;
};
