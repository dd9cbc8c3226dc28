/*
 * Builds the control packets sent to Quake and Hexen II servers and takes their replies apart,
 * keeping no state between calls. ControlPacket frames the body of each request. A datagram has to
 * pass QuakeReplyOpcode before the bytes after its five-byte header go to a parser, and the
 * parsers check each offset against the body length before reading on.
 */
#include "query/quake_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

std::string ControlPacket(unsigned char opcode, const std::string& body)
{
    // The length field counts the five header bytes too: the 7-byte Quake body gives 12, written
    // high byte first as 0x00 0x0C.
    const std::size_t total = body.size() + 5;
    std::string p;
    p.reserve(total);
    p += '\x80';
    p += '\0';
    p += static_cast<char>((total >> 8) & 0xff);
    p += static_cast<char>(total & 0xff);
    p += static_cast<char>(opcode);
    p += body;
    return p;
}

// Length of the zero-terminated text at text, looking at most limit bytes.
std::size_t BoundedLength(const unsigned char* text, std::size_t limit)
{
    const void* zero = std::memchr(text, 0, limit);
    return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text) : limit;
}

// A text of the reply, cut to the longest the engine keeps.
std::string TextAt(const unsigned char* text, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(text), std::min(length, kMaxQueryText));
}

std::int32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
                                     | (static_cast<std::uint32_t>(p[2]) << 16)
                                     | (static_cast<std::uint32_t>(p[3]) << 24));
}

} // namespace

std::string ServerInfoRequest(bool hexen2)
{
    // The explicit length 9 keeps the zero inside the text and the byte after it; without it the
    // string would end at "HEXENII".
    if (hexen2)
        return ControlPacket(CCREQ_SERVER_INFO, std::string("HEXENII\0\x04", 9));
    return ControlPacket(CCREQ_SERVER_INFO, std::string("QUAKE\0\x03", 7));
}

std::string PlayerInfoRequest(int player)
{
    return ControlPacket(CCREQ_PLAYER_INFO, std::string(1, static_cast<char>(player & 0xff)));
}

std::string RuleInfoRequest(const std::string& previousRule)
{
    // Five header bytes plus the terminating zero make 6, so a 1494-byte name just fits.
    if (previousRule.size() + 6 > kRuleRequestLimit)
        return {};
    std::string body = previousRule;
    body += '\0';
    return ControlPacket(CCREQ_RULE_INFO, body);
}

int QuakeReplyOpcode(const unsigned char* data, std::size_t length)
{
    const std::size_t headerLength = length >= 4 ? std::size_t((data[2] << 8) | data[3]) : 0;
    if (length < 5 || headerLength != length)
        return -1;
    return data[4];
}

bool ParseQuakeServerInfo(const unsigned char* body, std::size_t p, QuakeServerInfoReply& out)
{
    const std::size_t a = BoundedLength(body, p);
    // Steps over the first text; a byte must remain after its zero, which also keeps the unsigned
    // p - a - 1 from wrapping.
    if (a + 1 >= p)
        return false;
    const std::size_t n = BoundedLength(body + a + 1, p - a - 1);
    if (a + n + 2 >= p)
        return false;
    out.name = TextAt(body + a + 1, n);
    const std::size_t m = BoundedLength(body + a + n + 2, p - a - n - 2);
    // Besides the three texts there must be their three zeros and three single bytes; the last of
    // those bytes is required but not read.
    if (p < a + n + m + 6)
        return false;
    out.map = TextAt(body + a + n + 2, m);
    const unsigned char* counts = body + a + n + m + 3;
    out.players = counts[0];
    out.maxPlayers = counts[1];
    return true;
}

bool ParseQuakePlayerInfo(const unsigned char* body, std::size_t p, QueryPlayer& player)
{
    if (p < 1)
        return false;
    const int number = body[0];
    const std::size_t n = BoundedLength(body + 1, p - 1);
    // The number, the name's zero and the 12 fixed bytes make 14, so p - n - 14 below cannot wrap.
    // player is written only after all checks pass.
    if (n + 2 >= p || n + 14 > p)
        return false;
    const unsigned char* fixed = body + n + 2;
    const std::size_t addrLength = BoundedLength(fixed + 12, p - n - 14);
    if (p < n + addrLength + 15)
        return false;
    player.number = number;
    player.name = TextAt(body + 1, n);
    const std::uint32_t colours = static_cast<std::uint32_t>(LittleEndian32(fixed));
    // A value of 0x4D splits into shirt 4 and pants 13.
    player.shirt = static_cast<int>(colours >> 4);
    player.pants = static_cast<int>(colours & 15);
    player.frags = LittleEndian32(fixed + 4);
    player.time = LittleEndian32(fixed + 8);
    player.address = TextAt(fixed + 12, addrLength);
    return true;
}

bool ParseQuakeRuleInfo(const unsigned char* body, std::size_t p, std::optional<QueryRule>& rule)
{
    rule.reset();
    if (p == 0)
        return true;
    const std::size_t n = BoundedLength(body, p);
    if (n + 1 >= p)
        return false;
    const std::size_t v = BoundedLength(body + n + 1, p - n - 1);
    // Both zeros must lie within the body, so a value cut off before its zero is refused.
    if (p < n + v + 2)
        return false;
    rule = QueryRule{TextAt(body, n), TextAt(body + n + 1, v)};
    return true;
}

} // namespace tarvik
