#pragma once
// IPv4 name and reverse lookup (blocking), with WinSock-numbered errors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// True when text is a dotted IPv4 address (four decimal parts).
bool IsDottedAddress(const std::string& text);

// Resolves host (a name or a dotted address) to its first IPv4 address in
// dotted form. On failure returns false and sets error to a WinSock number.
bool LookupAddress(const std::string& host, std::string& dotted, int& error);

// Resolves host to up to maxCount IPv4 addresses (network byte order) and
// its canonical name. On failure returns false and sets error.
bool LookupAddresses(const std::string& host, std::size_t maxCount, std::vector<std::uint32_t>& addresses,
                     std::string& canonicalName, int& error);

// Reverse lookup of a dotted address to its official host name (name
// required: a numeric answer counts as failure).
bool LookupHostName(const std::string& dotted, std::string& name, int& error);

} // namespace tarvik
