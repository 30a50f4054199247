// Where --udp listens: "[ADDRESS:]PORT", the address an IPv4 address, an IPv6 address in
// brackets or a host name. Without an address every interface listens, IPv6 and IPv4.
#pragma once

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

struct SUdpEndpoint
{
    std::string shown;            // "127.0.0.1:7355", "[::1]:7355", "localhost:7355"
    bool bEveryInterface = false; // a bare port
    int nPort = 0;
    std::vector<sockaddr_storage> addresses; // what a host name gave, one socket each
};

// False with the reason, naming the option, for a bad port, an address that is neither
// IPv4 nor bracketed IPv6, or a host name that does not resolve.
bool ParseUdpEndpoint(const std::string& text, SUdpEndpoint* pEndpoint, std::string* pError);
