#pragma once
// The NetQuake control packets that Quake and Hexen II servers answer.
// Every packet starts 0x80 0x00, a big-endian total length and an opcode.

#include <string>

namespace tarvik {

enum QuakeOpcode : unsigned char {
    CCREQ_SERVER_INFO = 0x02,
    CCREQ_PLAYER_INFO = 0x03,
    CCREQ_RULE_INFO = 0x04,
    CCREP_ACCEPT = 0x81,
    CCREP_REJECT = 0x82,
    CCREP_SERVER_INFO = 0x83,
    CCREP_PLAYER_INFO = 0x84,
    CCREP_RULE_INFO = 0x85,
};

// The rule request is limited to this many bytes, so a rule name longer
// than kRuleRequestLimit - 6 cannot be named in a following request.
inline constexpr std::size_t kRuleRequestLimit = 1500;

// Server info: "QUAKE" protocol 3, or with hexen2 "HEXENII" protocol 4.
std::string ServerInfoRequest(bool hexen2);
// Player info for the player number's low byte.
std::string PlayerInfoRequest(int player);
// Rule info naming the previous rule ("" for the first one). Empty when the
// name does not fit the request limit.
std::string RuleInfoRequest(const std::string& previousRule);

} // namespace tarvik
