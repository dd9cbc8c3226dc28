/*
 * Resolves host names to IPv4 addresses, and addresses back to names, with blocking getaddrinfo
 * and getnameinfo calls. LookupAddress asks LookupAddresses for a single result and formats it as
 * text. Failed system calls go through WsaFromLookupError, so error holds a WinSock number, or
 * WSA_OK after a successful lookup.
 */
#include "platform/name_lookup.h"

#include "platform/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tarvik {

bool IsDottedAddress(const std::string& text)
{
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool LookupAddresses(const std::string& host, std::size_t maxCount, std::vector<std::uint32_t>& addresses,
                     std::string& canonicalName, int& error)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type, which
    // would fill maxCount with duplicates.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    // errno matters when the result is EAI_SYSTEM; clearing it keeps a value left by an earlier
    // call from being reported.
    errno = 0;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        error = rc != 0 ? WsaFromLookupError(rc, errno) : WSANO_DATA;
        if (res)
            freeaddrinfo(res);
        return false;
    }
    addresses.clear();
    canonicalName = res->ai_canonname ? res->ai_canonname : host;
    for (const addrinfo* p = res; p && addresses.size() < maxCount; p = p->ai_next)
        if (p->ai_family == AF_INET)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    // Also reached when maxCount is 0; canonicalName has been written by then although the call
    // fails.
    if (addresses.empty()) {
        error = WSANO_DATA;
        return false;
    }
    error = WSA_OK;
    return true;
}

bool LookupAddress(const std::string& host, std::string& dotted, int& error)
{
    std::vector<std::uint32_t> addresses;
    std::string canonical;
    if (!LookupAddresses(host, 1, addresses, canonical, error))
        return false;
    in_addr a{};
    // front() is valid here because LookupAddresses returns true only with at least one address.
    a.s_addr = addresses.front();
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    dotted = buf;
    return true;
}

bool LookupHostName(const std::string& dotted, std::string& name, int& error)
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    if (inet_pton(AF_INET, dotted.c_str(), &sin.sin_addr) != 1) {
        error = WSAEINVAL;
        return false;
    }
    char host[NI_MAXHOST] = {};
    errno = 0;
    const int rc =
        getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (rc != 0) {
        error = WsaFromLookupError(rc, errno);
        return false;
    }
    name = host;
    error = WSA_OK;
    return true;
}

} // namespace tarvik
