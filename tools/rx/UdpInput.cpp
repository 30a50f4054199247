/*
 * Receives raw audio from one or more UDP sockets and hands it out as a continuous run of bytes.
 * Open binds the sockets and builds the poll list, and must succeed before Read is called. Read
 * waits on that list, lets Receive fill the single datagram buffer, and serves it piecemeal
 * between m_nAt and m_nEnd before it takes another datagram. The count of bytes given serves as
 * the clock for warnings about pauses and drops.
 */
#include "UdpInput.h"

#include "StandardError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int kGapSeconds = 2; // no datagram for this long is a gap worth telling
// One more than the 16-bit UDP length field can state, so no datagram is cut short on receipt.
constexpr size_t kDatagramBytes = 65536;
// The receive buffer asked for: a minute of 48 kHz 16-bit audio, datagrams' overhead and all.
constexpr int kBufferBytes = 16 * 1024 * 1024;

sockaddr_storage AnyAddress(int nFamily, int nPort)
{
    sockaddr_storage address = {};
    if (nFamily == AF_INET6)
    {
        auto* pV6 = reinterpret_cast<sockaddr_in6*>(&address);
        pV6->sin6_family = AF_INET6;
        pV6->sin6_addr = in6addr_any;
        pV6->sin6_port = htons(static_cast<uint16_t>(nPort));
    }
    else
    {
        auto* pV4 = reinterpret_cast<sockaddr_in*>(&address);
        pV4->sin_family = AF_INET;
        pV4->sin_addr.s_addr = htonl(INADDR_ANY);
        pV4->sin_port = htons(static_cast<uint16_t>(nPort));
    }
    return address;
}

} // namespace

// Also closes the sockets that were bound before a later address made Open fail.
CUdpInput::~CUdpInput()
{
    for (const int nSocket : m_Sockets)
        ::close(nSocket);
}

// A socket joins m_Sockets only once it is bound. Until then this method must close it itself on
// failure, because the destructor does not know of it.
bool CUdpInput::Bind(const sockaddr_storage& address, bool bDualStack, std::string* pError)
{
    const int nSocket = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0)
    {
        *pError = std::strerror(errno);
        return false;
    }
    if (address.ss_family == AF_INET6)
    {
        // Set either way, because the system's default can differ. With IPv6 only, a host name
        // that gave both an IPv6 and an IPv4 address can have a socket for each on the same port.
        const int nV6Only = bDualStack ? 0 : 1;
        ::setsockopt(nSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nV6Only, sizeof nV6Only);
    }
    const socklen_t nLength =
        address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::bind(nSocket, reinterpret_cast<const sockaddr*>(&address), nLength) != 0)
    {
        *pError = std::strerror(errno);
        ::close(nSocket);
        return false;
    }
    // Room for a burst while a pass is decoded. Past the system's cap where the process may
    // (SO_RCVBUFFORCE); up to it otherwise. The system doubles what it grants, for its own
    // bookkeeping.
    if (::setsockopt(nSocket, SOL_SOCKET, SO_RCVBUFFORCE, &kBufferBytes, sizeof kBufferBytes) != 0)
        ::setsockopt(nSocket, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
    int nGranted = 0;
    socklen_t nGrantedLength = sizeof nGranted;
    // Halving undoes the system's doubling. Zero means that no socket has been measured yet, so
    // the first figure is taken as it is and later ones can only lower it.
    if (::getsockopt(nSocket, SOL_SOCKET, SO_RCVBUF, &nGranted, &nGrantedLength) == 0)
        m_nBufferBytes =
            m_nBufferBytes == 0 ? nGranted / 2 : std::min(m_nBufferBytes, nGranted / 2);
    // Each datagram then says how many the system has dropped so far.
    const int nOn = 1;
    ::setsockopt(nSocket, SOL_SOCKET, SO_RXQ_OVFL, &nOn, sizeof nOn);
    m_Sockets.push_back(nSocket);
    // Kept in step with m_Sockets: the same index names a socket and its drop count.
    m_DropCounts.push_back(0);
    return true;
}

bool CUdpInput::Open(const SUdpEndpoint& endpoint, int nSampleBytes, int nRate, int nStopFd,
                     std::string* pError)
{
    m_nStopFd = nStopFd;
    m_nRate = nRate;
    m_nSampleBytes = static_cast<size_t>(nSampleBytes);
    std::string why;
    if (endpoint.bEveryInterface)
    {
        // Dual-stack where the system allows it; IPv4 alone otherwise.
        m_Name = "UDP [::]:" + std::to_string(endpoint.nPort);
        if (!Bind(AnyAddress(AF_INET6, endpoint.nPort), true, &why))
        {
            m_Name = "UDP 0.0.0.0:" + std::to_string(endpoint.nPort);
            if (!Bind(AnyAddress(AF_INET, endpoint.nPort), false, &why))
            {
                *pError = "cannot receive on " + m_Name + ": " + why;
                return false;
            }
        }
    }
    else
    {
        m_Name = "UDP " + endpoint.shown;
        for (const sockaddr_storage& address : endpoint.addresses)
            if (!Bind(address, false, &why))
            {
                *pError = "cannot receive on " + m_Name + ": " + why;
                return false;
            }
    }
    // Zero means the size could not be read, and nothing is said. The 2.0 in the divisor halves
    // the time quoted: 1,920,000 bytes of 2-byte samples at 48000 a second hold 20 s of audio but
    // are announced as 10 s.
    if (m_nBufferBytes > 0 && m_nBufferBytes < kBufferBytes)
    {
        char text[320];
        std::snprintf(text, sizeof text,
                      "the system grants %s a receive buffer of %d KB, not the %d KB asked for: "
                      "a burst of more than about %.0f s of audio arriving while a pass is "
                      "decoded is dropped (and said). Raise the cap with: sysctl -w "
                      "net.core.rmem_max=%d",
                      m_Name.c_str(), m_nBufferBytes / 1024, kBufferBytes / 1024,
                      m_nBufferBytes / (2.0 * m_nSampleBytes * nRate), kBufferBytes);
        Warn(text);
    }
    m_Datagram.resize(kDatagramBytes);
    // The stop descriptor must stay at index 0, because Read tests it there and takes entry n as
    // socket n - 1.
    m_Waits.push_back({m_nStopFd, POLLIN, 0});
    for (const int nSocket : m_Sockets)
        m_Waits.push_back({nSocket, POLLIN, 0});
    return true;
}

// Gives at most what is left of one datagram, so a caller may get fewer bytes than it asked for
// and must call again for more. It polls only when the buffer is used up.
long CUdpInput::Read(void* pDst, long nBytes)
{
    std::vector<pollfd>& waits = m_Waits;
    while (m_nAt == m_nEnd)
    {
        // An interrupted poll may leave revents unwritten. Cleared first, they then read as
        // nothing ready, and the loop simply polls again.
        for (pollfd& wait : waits)
            wait.revents = 0;
        const int nReady = ::poll(waits.data(), waits.size(), kGapSeconds * 1000);
        if (nReady < 0 && errno != EINTR)
            return 0;
        // Tested before the sockets, so that a steady stream of datagrams cannot hold up a stop.
        if (waits[0].revents != 0)
            return 0; // a stop was requested
        if (nReady == 0)
        {
            m_nSilentSeconds += kGapSeconds;
            // Equal only at the first timeout of a pause (2, then 4, 6 and so on), so each pause
            // is announced once.
            if (m_nSilentSeconds == kGapSeconds)
                WarnNow("no datagram on " + m_Name + " for " + std::to_string(kGapSeconds) +
                        " s; still listening");
            continue;
        }
        // Ends at the first usable datagram, since there is one buffer. Other ready sockets keep
        // theirs queued for a later poll.
        for (size_t n = 1; n < waits.size() && m_nAt == m_nEnd; ++n)
        {
            if (waits[n].revents == 0)
                continue;
            const ssize_t nGot = Receive(n - 1);
            if (nGot < 0)
                continue; // a datagram refused on the way in: wait for the next
            // With 2-byte samples, 1001 bytes leave a remainder of 1 and are ignored. m_nAt and
            // m_nEnd stay equal, so the rejected bytes are not handed out. Zero is an empty
            // datagram here, not the end of a stream.
            if (nGot == 0 || static_cast<size_t>(nGot) % m_nSampleBytes != 0)
            {
                if (m_nIgnored++ == 0)
                    std::fprintf(stderr,
                                 "quadrel-rx: a datagram of %zd byte(s) on %s is not whole "
                                 "samples of %zu bytes; such datagrams are ignored\n",
                                 nGot, m_Name.c_str(), m_nSampleBytes);
                continue;
            }
            if (m_nSilentSeconds > 0)
                WarnNow("datagrams on " + m_Name + " again after a gap of " +
                        std::to_string(m_nSilentSeconds) + " s or more");
            // Reset only by a usable datagram; ignored ones do not end a pause.
            m_nSilentSeconds = 0;
            m_nAt = 0;
            m_nEnd = static_cast<size_t>(nGot);
        }
    }
    const size_t nTake = std::min(m_nEnd - m_nAt, static_cast<size_t>(nBytes));
    std::memcpy(pDst, m_Datagram.data() + m_nAt, nTake);
    m_nAt += nTake;
    m_nBytesGiven += nTake;
    return static_cast<long>(nTake);
}

// Uses recvmsg because the drop count arrives as a control message beside the data. It overwrites
// m_Datagram, so Read calls it only when that buffer is used up.
ssize_t CUdpInput::Receive(size_t n)
{
    iovec data{m_Datagram.data(), m_Datagram.size()};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t nGot = ::recvmsg(m_Sockets[n], &message, 0);
    if (nGot < 0)
        return nGot;
    for (cmsghdr* pHeader = CMSG_FIRSTHDR(&message); pHeader;
         pHeader = CMSG_NXTHDR(&message, pHeader))
    {
        if (pHeader->cmsg_level != SOL_SOCKET || pHeader->cmsg_type != SO_RXQ_OVFL)
            continue;
        // Unsigned subtraction stays right when the system's counter wraps: 4294967295 last seen
        // and 2 now make 3 new drops.
        uint32_t nCount = 0;
        std::memcpy(&nCount, CMSG_DATA(pHeader), sizeof nCount);
        // The system's count since the socket was made; what is new lies before this one.
        const uint32_t nNew = nCount - m_DropCounts[n];
        m_DropCounts[n] = nCount;
        if (nNew > 0)
        {
            // The warning carries the time of the audio given before this datagram, whose own
            // bytes are not counted yet.
            m_nDropped += nNew;
            WarnNow(std::to_string(nNew) + " datagram(s) on " + m_Name +
                    " dropped by the system, its receive buffer being full: the audio has a "
                    "gap here");
        }
    }
    return nGot;
}

double CUdpInput::SecondsIn() const
{
    // Bytes to samples to seconds: 192000 bytes of 2-byte samples at 48000 a second are 2 s.
    // Pauses, drops and ignored datagrams do not advance it.
    return static_cast<double>(m_nBytesGiven) / static_cast<double>(m_nSampleBytes) / m_nRate;
}

void CUdpInput::WarnNow(const std::string& text) const
{
    WarnAt(std::time(nullptr), SecondsIn(), text);
}

void CUdpInput::SayTotals() const
{
    if (m_nIgnored > 0)
        Warn(std::to_string(m_nIgnored) + " datagram(s) ignored as not whole samples");
    if (m_nDropped > 0)
        Warn(std::to_string(m_nDropped) +
             " datagram(s) dropped by the system, its receive buffer being full");
}
