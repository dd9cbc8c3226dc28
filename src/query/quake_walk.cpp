// The query engine's walk of a Quake or Hexen II server: its server-info
// answer, then its players and rules, one answer at a time. The bytes are
// read by quake_protocol; this decides what to ask next.
#include "query/quake_protocol.h"
#include "query/query_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarvik {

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
