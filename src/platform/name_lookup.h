#pragma once
// IPv4 name and reverse lookup (blocking), with WinSock-numbered errors.

#include <string>

namespace tarvik {

// True when text is a dotted IPv4 address (four decimal parts).
bool IsDottedAddress(const std::string& text);

// Resolves host (a name or a dotted address) to its first IPv4 address in
// dotted form. On failure returns false and sets error to a WinSock number.
bool LookupAddress(const std::string& host, std::string& dotted, int& error);

// Reverse lookup of a dotted address to its official host name (name
// required: a numeric answer counts as failure).
bool LookupHostName(const std::string& dotted, std::string& name, int& error);

} // namespace tarvik
