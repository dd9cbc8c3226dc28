// A Quake server's players asked a few at a time: every player arrives once,
// in number order, under loss and with replies out of order; the rule walk
// stays one request at a time.

#include "ask_one_server.h"
#include "query/quake_protocol.h"
#include "query/query_engine.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using sim::SimKind;
using sim::SimServerConfig;

SimServerConfig Crowded(double loss, int jitterMs, unsigned seed)
{
    SimServerConfig c;
    c.kind = SimKind::Quake;
    c.name = "Crowded";
    c.maxPlayers = 16;
    for (int p = 0; p < 16; ++p) {
        sim::SimPlayer pl;
        pl.number = p;
        pl.name = "player" + std::to_string(p);
        pl.frags = p;
        c.players.push_back(pl);
    }
    for (int r = 0; r < 10; ++r)
        c.rules.push_back({"rule" + std::to_string(r), std::to_string(r)});
    c.delayMs = 5;
    c.jitterMs = jitterMs;
    c.lossRate = loss;
    c.seed = seed;
    return c;
}

TEST(PlayerWindow, EveryPlayerOnceUnderLossAndReordering)
{
    struct Case {
        const char* what;
        double loss;
        int jitterMs;
        bool manyServerJob;
    } cases[] = {
        {"clean, one server", 0, 0, false},
        {"replies out of order, one server", 0, 30, false},
        {"clean, many servers", 0, 0, true},
        {"replies out of order", 0, 30, true},
        {"loss", 0.2, 0, true},
        {"loss and replies out of order", 0.2, 30, true},
    };
    for (const Case& c : cases) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            sim::Simulator sim;
            std::string error;
            ASSERT_TRUE(sim.Start({Crowded(c.loss, c.jitterMs, seed)}, error)) << error;
            ClanServer s = test::LoopbackServer(std::to_string(sim.Ports().at(0)));
            QueryEngine engine;
            ASSERT_EQ(test::AskOneServer(engine, s, QUERY_QUAKE, c.manyServerJob), 0);
            ASSERT_EQ(s.m_strName, "Crowded");
            ASSERT_EQ(s.m_players.size(), 16u);
            for (int p = 0; p < 16; ++p) {
                EXPECT_EQ(s.m_players[std::size_t(p)].m_nNumber, p);
                EXPECT_EQ(s.m_players[std::size_t(p)].m_strName, "player" + std::to_string(p));
                EXPECT_EQ(s.m_players[std::size_t(p)].m_nFrags, p);
            }
            EXPECT_EQ(s.m_rules.size(), 10u);

            // What went out: player requests overlap, at most a window's worth
            // not yet answered at a time; rule requests never overlap (each
            // names the rule before it, so a rule is only asked after its
            // predecessor was answered).
            std::map<std::string, int> times;
            std::vector<std::string> ruleOrder;
            for (const auto& r : sim.Requests()) {
                ++times[r.bytes];
                if (r.bytes.size() > 4 && static_cast<unsigned char>(r.bytes[4]) == CCREQ_RULE_INFO
                    && (ruleOrder.empty() || ruleOrder.back() != r.bytes))
                    ruleOrder.push_back(r.bytes);
            }
            for (int p = 0; p < 16; ++p)
                EXPECT_GE(times[PlayerInfoRequest(p)], 1) << p;
            std::vector<std::string> expectedRules{RuleInfoRequest("")};
            for (int r = 0; r < 10; ++r)
                expectedRules.push_back(RuleInfoRequest("rule" + std::to_string(r)));
            if (c.loss == 0) {
                EXPECT_EQ(ruleOrder, expectedRules);
            }
            // In order and without loss none is sent twice. (An answer that
            // overtakes an older request makes the engine ask one at a time,
            // the older ones again, as for a server that drops close requests.)
            if (c.loss == 0 && c.jitterMs == 0) {
                for (int p = 0; p < 16; ++p)
                    EXPECT_EQ(times[PlayerInfoRequest(p)], 1) << p;
            }
        }
    }
}

// The window: the first requests after the server info ask several players
// at once, and never more than the window.
TEST(PlayerWindow, AsksAFewPlayersAtOnce)
{
    SimServerConfig c = Crowded(0, 0, 1);
    c.delayMs = 40; // answers come only after every request of the window went out
    sim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start({c}, error)) << error;
    ClanServer s;
    s.m_strIP = "127.0.0.1";
    s.m_strPort = std::to_string(sim.Ports().at(0));
    QueryEngine engine;
    ASSERT_EQ(engine.QueryServer(s, QUERY_QUAKE), 0);
    ASSERT_EQ(s.m_players.size(), 16u);
    const auto requests = sim.Requests();
    ASSERT_GE(requests.size(), 2u);
    // The requests sent in answer to the server info, before any other answer.
    int players = 0;
    for (std::size_t i = 1; i < requests.size() && requests[i].atMs < requests[1].atMs + 20; ++i)
        players += static_cast<unsigned char>(requests[i].bytes[4]) == CCREQ_PLAYER_INFO;
    EXPECT_EQ(players, QueryEngine::kPlayerWindow);
}

} // namespace
} // namespace tarvik
