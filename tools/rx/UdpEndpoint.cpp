/*
 * Turns the text given to --udp into a port and a list of socket addresses that are ready to bind.
 * The text is split into host and port by its brackets and colons, then the port is checked, and
 * only then is a host handed to getaddrinfo, so a bad port costs no name lookup. Each failure goes
 * through Refuse, which writes the message and returns the false that the parser passes on.
 */
#include "UdpEndpoint.h"

#include "NumberText.h"

#include <cstring>
#include <netdb.h>

namespace
{

const char* const kForm = "--udp takes [ADDRESS:]PORT (PORT 1 to 65535; ADDRESS an IPv4 "
                          "address, an IPv6 address in brackets or a host name)";

bool Refuse(const std::string& text, const std::string& why, std::string* pError)
{
    *pError = std::string(kForm) + ", not '" + text + "'" + (why.empty() ? "" : ": " + why);
    return false;
}

} // namespace

bool ParseUdpEndpoint(const std::string& text, SUdpEndpoint* pEndpoint, std::string* pError)
{
    // Without a bracket or a colon the whole text stays the port: "7355" leaves host empty.
    std::string host, port = text;
    bool bBracketed = false;
    if (!text.empty() && text[0] == '[')
    {
        // For "[::1]:7355" nClose is 4, which gives the host "::1" and the port "7355".
        const size_t nClose = text.find("]:");
        if (nClose == std::string::npos)
            return Refuse(text, "an IPv6 address in brackets is followed by :PORT", pError);
        host = text.substr(1, nClose - 1);
        port = text.substr(nClose + 2);
        bBracketed = true;
    }
    else if (const size_t nColon = text.find(':'); nColon != std::string::npos)
    {
        if (text.find(':', nColon + 1) != std::string::npos)
            return Refuse(text, "an IPv6 address goes in brackets, as in [::1]:7355", pError);
        host = text.substr(0, nColon);
        port = text.substr(nColon + 1);
    }
    long long nPort = 0;
    if (!ParseWholeNumber(port, &nPort) || nPort < 1 || nPort > 65535)
        return Refuse(text, "", pError);
    pEndpoint->nPort = static_cast<int>(nPort);
    pEndpoint->addresses.clear();
    // ":7355" and "[]:7355" leave host empty too, but their punctuation announces an address, so
    // they are refused below instead of opening every interface.
    pEndpoint->bEveryInterface = host.empty() && !bBracketed && text.find(':') == std::string::npos;
    if (pEndpoint->bEveryInterface)
    {
        pEndpoint->shown = port;
        return true;
    }
    if (host.empty())
        return Refuse(text, "the address is missing", pError);

    addrinfo hints = {};
    hints.ai_family = bBracketed ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | (bBracketed ? AI_NUMERICHOST : 0);
    addrinfo* pFound = nullptr;
    const int nError = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &pFound);
    if (nError != 0)
        return Refuse(text,
                      bBracketed
                          ? std::string("not an IPv6 address")
                          : "'" + host + "' does not resolve (" + ::gai_strerror(nError) + ")",
                      pError);
    for (const addrinfo* p = pFound; p; p = p->ai_next)
    {
        // Zero-filled, so that the bytes past the address compare equal. A duplicate kept here
        // would make the second bind to the same address and port fail.
        sockaddr_storage address = {};
        std::memcpy(&address, p->ai_addr, p->ai_addrlen);
        bool bSeen = false;
        for (const sockaddr_storage& known : pEndpoint->addresses)
            bSeen = bSeen || std::memcmp(&known, &address, sizeof address) == 0;
        if (!bSeen)
            pEndpoint->addresses.push_back(address);
    }
    ::freeaddrinfo(pFound);
    pEndpoint->shown = bBracketed ? "[" + host + "]:" + port : host + ":" + port;
    return true;
}
