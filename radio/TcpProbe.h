// Whether a TCP endpoint takes a connection within a time limit. Hamlib connects to rigctld
// with a plain blocking connect, which waits for the system's own limit (minutes for a host
// that drops what it is sent); a receiver asks first, with a limit of its own.
#pragma once

#include <string>

// endpoint "HOST:PORT" (HOST a name, an IPv4 address or an IPv6 address, bracketed or
// not). True when one of HOST's addresses took a connection within nTimeoutMs; otherwise
// false with the reason in words ("Connection refused", "no answer within 3 s").
bool TcpAcceptsWithin(const std::string& endpoint, int nTimeoutMs, std::string* pWhy);
