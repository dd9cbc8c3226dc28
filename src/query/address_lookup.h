#pragma once
// Address helpers shared by the query engine, the refresh and the network
// clients: host text to dotted address and back, and "host:port" splitting.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

// The failure value of the two lookup helpers.
inline constexpr const char* kNoAddress = "0.0.0.0";

// The dotted IPv4 address of host (a name or a dotted address); a dotted
// address is returned as it is. "0.0.0.0" when a name cannot be resolved.
std::string HostToAddress(const std::string& host);

// The official host name of a dotted address; "0.0.0.0" for a name or when
// the reverse lookup finds nothing.
std::string AddressToHost(const std::string& dotted);

// Cuts text at its first ':' and returns what follows the last ':' (the
// port); with no ':' returns "" and leaves text alone.
std::string SplitHostPort(std::string& text);

// What the query engine needs of a host: its name and addresses.
struct ResolvedHost {
    bool ok = false;
    int error = 0; // WinSock number when !ok
    std::string hostName; // reverse name, official name, or the host text
    std::vector<std::uint32_t> addresses; // up to four, network byte order
};

// A dotted address is used as it is and its reverse name looked up; a name
// is resolved (official name and up to four addresses).
ResolvedHost ResolveQueryHost(const std::string& host);

// ResolveQueryHost for many hosts at once, on up to `threads` threads, so
// that slow name servers are waited for side by side; each distinct host is
// looked up once.
std::unordered_map<std::string, ResolvedHost> ResolveQueryHosts(const std::vector<std::string>& hosts,
                                                                int threads = 16);

// Text of a lookup error: 11001 "host not found", 11002 "try again",
// 11003 "no recovery", 11004 "no address", any other the number itself.
std::string LookupErrorText(int code);

} // namespace tarvik
