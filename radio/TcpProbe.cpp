/*
 * Resolves the endpoint and tries its addresses in turn until one takes a connection, which is
 * closed again at once.
 */
#include "TcpProbe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// 0 when the address took the connection within nTimeoutMs, else the errno of the failure
// (ETIMEDOUT when it did not answer in time).
int ConnectWithin(const addrinfo& address, int nTimeoutMs)
{
    // A non-blocking socket lets connect return at once, so that poll can set the limit.
    const int nSocket = ::socket(
        address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (nSocket < 0)
        return errno;
    int nError = 0;
    if (::connect(nSocket, address.ai_addr, address.ai_addrlen) != 0)
    {
        nError = errno;
        if (nError == EINPROGRESS)
        {
            pollfd wait{nSocket, POLLOUT, 0};
            int nReady;
            // A signal can interrupt poll; the wait then starts over with the full limit.
            do
                nReady = ::poll(&wait, 1, nTimeoutMs);
            while (nReady < 0 && errno == EINTR);
            // A writable socket may also mean a refused connection. SO_ERROR tells which and
            // overwrites EINPROGRESS in nError, with 0 for success.
            socklen_t nLength = sizeof nError;
            if (nReady == 0)
                nError = ETIMEDOUT;
            else if (nReady < 0 ||
                     ::getsockopt(nSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0)
                nError = errno;
        }
    }
    ::close(nSocket);
    return nError;
}

} // namespace

bool TcpAcceptsWithin(const std::string& endpoint, int nTimeoutMs, std::string* pWhy)
{
    const size_t nColon = endpoint.rfind(':');
    std::string host = endpoint.substr(0, nColon);
    const std::string port =
        nColon == std::string::npos ? std::string() : endpoint.substr(nColon + 1);
    // getaddrinfo takes an IPv6 address without its brackets: "[::1]" becomes "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pAddresses = nullptr;
    const int nResolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &pAddresses);
    if (nResolved != 0)
    {
        *pWhy = ::gai_strerror(nResolved);
        return false;
    }
    int nError = ENOENT;
    // Each address has the full limit: two silent ones at 3000 ms take 6 s. The last one tried
    // gives the reason.
    for (const addrinfo* p = pAddresses; p && nError != 0; p = p->ai_next)
        nError = ConnectWithin(*p, nTimeoutMs);
    ::freeaddrinfo(pAddresses);
    if (nError == 0)
        return true;
    *pWhy = nError == ETIMEDOUT
                ? "no answer within " + std::to_string((nTimeoutMs + 500) / 1000) + " s"
                : std::string(std::strerror(nError));
    return false;
}
