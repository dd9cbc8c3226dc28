#pragma once
// The NetQuake control packets that Quake and Hexen II servers answer.
// Every packet starts 0x80 0x00, a big-endian total length and an opcode.

#include "query/query_entry.h"

#include <cstddef>
#include <optional>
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

// Reading the replies, on plain bytes (the engine's receive buffer or a
// captured datagram). Each reader looks at no byte past length.

// The opcode of a control reply whose length field equals the datagram's
// length; -1 for anything else (a "bogus packet").
int QuakeReplyOpcode(const unsigned char* data, std::size_t length);

// What a server-info reply says. name is set as soon as it was read, even
// when the rest of the reply then turns out short.
struct QuakeServerInfoReply {
    std::optional<std::string> name;
    std::string map;
    int players = 0;
    int maxPlayers = 0;
};
// body: the reply after its 5-byte header. false for a short reply.
bool ParseQuakeServerInfo(const unsigned char* body, std::size_t length, QuakeServerInfoReply& out);
// One player-info reply into player (number, name, colours, frags, time,
// address). false for a short reply.
bool ParseQuakePlayerInfo(const unsigned char* body, std::size_t length, QueryPlayer& player);
// One rule-info reply: an empty body ends the rules (rule left empty),
// otherwise the rule's name and value. false for a short reply.
bool ParseQuakeRuleInfo(const unsigned char* body, std::size_t length, std::optional<QueryRule>& rule);

} // namespace tarvik
