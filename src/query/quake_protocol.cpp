#include "query/quake_protocol.h"

#include <algorithm>

#include "query/query_engine.h"

#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

std::string ControlPacket(unsigned char opcode, const std::string& body)
{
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
    if (a + 1 >= p)
        return false;
    const std::size_t n = BoundedLength(body + a + 1, p - a - 1);
    if (a + n + 2 >= p)
        return false;
    out.name = TextAt(body + a + 1, n);
    const std::size_t m = BoundedLength(body + a + n + 2, p - a - n - 2);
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
    if (n + 2 >= p || n + 14 > p)
        return false;
    const unsigned char* fixed = body + n + 2;
    const std::size_t addrLength = BoundedLength(fixed + 12, p - n - 14);
    if (p < n + addrLength + 15)
        return false;
    player.number = number;
    player.name = TextAt(body + 1, n);
    const std::uint32_t colours = static_cast<std::uint32_t>(LittleEndian32(fixed));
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
    if (p < n + v + 2)
        return false;
    rule = QueryRule{TextAt(body, n), TextAt(body + n + 1, v)};
    return true;
}

void QueryEngine::QuakeReply(QueryEntry& e, const unsigned char* data, std::size_t length)
{
    const int opcode = QuakeReplyOpcode(data, length);
    if (opcode < 0) {
        const int headerLength = length >= 4 ? (data[2] << 8) | data[3] : 0;
        std::fprintf(stderr, "%s Ignoring bogus packet; length %d != %d\n", e.argument.c_str(), headerLength,
                     static_cast<int>(length));
        FinishEntry(e, true);
        return;
    }
    const unsigned char* body = data + 5;
    const std::size_t p = length - 5;
    bool good = true;
    switch (opcode) {
    case CCREP_SERVER_INFO:
        // Timed from the last transmission before the answer: a request lost
        // once costs its resend, not the wait before it.
        if (!e.status) {
            FirstAnswer(e);
            e.pingTotal += Elapsed(e.mainLastSend);
        }
        if (e.adaptiveWalk && !e.status) {
            // Four round trips (timed from the transmission that was
            // answered), at least 100 ms, and never slower than the fixed
            // schedule's half-second steps.
            const std::int64_t rtt = std::max<std::int64_t>(m_receiveTime - e.mainLastSend, 0);
            e.walkResendUs = std::clamp<std::int64_t>(4 * rtt, 100000, 500000);
        }
        good = QuakeServerInfo(e, body, p);
        break;
    case CCREP_PLAYER_INFO: good = QuakePlayerInfo(e, body, p); break;
    case CCREP_RULE_INFO:
        e.pingTotal += Elapsed(e.mainLastSend);
        m_pacer.Answered(m_receiveTime, e.mainResent);
        good = QuakeRuleInfo(e, body, p);
        break;
    default:
        // Accept, reject and anything unknown: the entry waits for its time-out.
        return;
    }
    if (!good) {
        std::fprintf(stderr, "%s error on packet opcode %x\n", e.argument.c_str(), opcode);
        FinishEntry(e, true);
        return;
    }
    FinishEntry(e, false);
}

bool QueryEngine::QuakeServerInfo(QueryEntry& e, const unsigned char* body, std::size_t p)
{
    if (e.status)
        return true; // a repeated answer
    QuakeServerInfoReply info;
    const bool good = ParseQuakeServerInfo(body, p, info);
    if (info.name)
        e.status = std::move(info.name);
    if (!good)
        return false;
    e.map = std::move(info.map);
    e.players = info.players;
    e.maxPlayers = info.maxPlayers;

    e.mainRetriesLeft = kRetryCount;
    SendRuleRequest(e);
    FillPlayerWindow(e);
    return true;
}

bool QueryEngine::QuakePlayerInfo(QueryEntry& e, const unsigned char* body, std::size_t p)
{
    QueryPlayer player;
    if (!ParseQuakePlayerInfo(body, p, player))
        return false;
    for (const auto& known : e.playerList)
        if (known.number == player.number)
            return true; // a repeated answer
    if (e.playerAsks.empty())
        return true; // nothing asked any more: a late answer to a request given up
    // The request it answers: the one for its number, else the oldest (a
    // server that numbers its players its own way).
    auto ask = std::find_if(e.playerAsks.begin(), e.playerAsks.end(),
                            [&](const QueryEntry::PlayerAsk& a) { return a.index == player.number; });
    if (ask == e.playerAsks.end())
        ask = e.playerAsks.begin();
    // An answer that overtakes older requests: the server may drop requests
    // that come close together, so from now on its players are asked one at
    // a time, the older ones again from the start of their schedule.
    const bool overtook = ask != e.playerAsks.begin();
    e.pingTotal += Elapsed(ask->lastSend);
    m_pacer.Answered(m_receiveTime, ask->resent);
    e.playerAsks.erase(ask);
    if (overtook) {
        e.playerWindow = 1;
        for (auto& older : e.playerAsks)
            older.retriesLeft = kRetryCount;
    }
    if (e.playerWindow == 1 && !e.playerAsks.empty() && e.playerAsks.front().retriesLeft == kRetryCount)
        SendPlayerAsk(e, e.playerAsks.front());
    if (e.playerList.size() < kMaxQueryPlayers)
        e.playerList.push_back(std::move(player));
    FillPlayerWindow(e);
    return true;
}

bool QueryEngine::QuakeRuleInfo(QueryEntry& e, const unsigned char* body, std::size_t p)
{
    if (!e.nextRule)
        return true;
    std::optional<QueryRule> rule;
    if (!ParseQuakeRuleInfo(body, p, rule))
        return false;
    if (!rule) {
        e.nextRule.reset();
        return true;
    }
    for (const auto& known : e.ruleList)
        if (known.name == rule->name)
            return true;
    std::string name = rule->name;
    e.ruleList.push_back(std::move(*rule));
    // A walk that does not end, or a name too long to ask after, is cut
    // here with the rules gathered so far.
    if (e.ruleList.size() >= kMaxRules || RuleInfoRequest(name).empty()) {
        e.nextRule.reset();
        return true;
    }
    e.nextRule = std::move(name);
    e.mainRetriesLeft = kRetryCount;
    SendRuleRequest(e);
    return true;
}

} // namespace tarvik
