// Busy servers: QuakeWorld status answers longer than a small datagram, split
// over several datagrams, with a late or an endless continuation, and with a
// player line that cannot be read; in the one-server and the many-server job.
// And the ping of a server whose first request was lost.

#include "ask_one_server.h"
#include "query/query_engine.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using sim::SimKind;
using sim::SimServerConfig;

// 100 rules and 32 players with long names: about 2 KB in one datagram.
SimServerConfig Busy()
{
    SimServerConfig c;
    c.kind = SimKind::QuakeWorld;
    c.name = "Busy Server";
    c.map = "dm3";
    c.maxPlayers = 32;
    for (int r = 0; r < 100; ++r)
        c.rules.push_back({"r" + std::to_string(r), std::to_string(r)});
    for (int p = 0; p < 32; ++p) {
        sim::SimPlayer pl;
        pl.number = p;
        char name[40];
        std::snprintf(name, sizeof name, "a rather long player name %02d", p);
        pl.name = name;
        pl.frags = p;
        pl.ping = 20 + p;
        c.players.push_back(pl);
    }
    return c;
}

struct SplitCase {
    const char* what;
    int datagramLimit; // 0: one datagram
    std::size_t datagrams; // as the simulator sends the answer
    int continuationDelayMs;
    bool endless;
    bool badLine;
    std::size_t minPlayers, maxPlayers; // players read
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.what;
}

class WholeAnswers : public testing::TestWithParam<std::tuple<SplitCase, bool>> { };

TEST_P(WholeAnswers, EveryPartIsRead)
{
    const auto& [c, manyServerJob] = GetParam();
    SimServerConfig config = Busy();
    config.datagramLimit = c.datagramLimit;
    config.continuationDelayMs = c.continuationDelayMs;
    config.faults.endlessContinuation = c.endless;
    config.faults.badPlayerLine = c.badLine;
    const auto datagrams = sim::BuildReplies(config, std::string("\xff\xff\xff\xffstatus\n", 11));
    ASSERT_EQ(datagrams.size(), c.datagrams); // the answer is sent as the case says
    if (c.datagrams == 1) {
        ASSERT_GT(datagrams[0].size(), 2000u);
    }

    sim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start({config}, error)) << error;
    ClanServer s = test::LoopbackServer(std::to_string(sim.Ports().at(0)));
    QueryEngine engine;
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(test::AskOneServer(engine, s, QUERY_QUAKEWORLD, manyServerJob), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.m_strName, "Busy Server");
    EXPECT_EQ(s.m_strMap, "dm3");
    EXPECT_EQ(s.m_rules.size(), 100u); // the server info is whole in every case
    EXPECT_GE(s.m_players.size(), c.minPlayers);
    EXPECT_LE(s.m_players.size(), c.maxPlayers);
    EXPECT_EQ(s.m_nPlayers, int(s.m_players.size()));
    // Read in the server's order (listed reversed); none twice, no gap
    // except the unreadable line and what came too late.
    std::vector<int> numbers;
    for (const auto& p : s.m_players)
        if (p.m_strName != "flood")
            numbers.insert(numbers.begin(), p.m_nNumber);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    if (c.badLine) {
        EXPECT_EQ(numbers.front(), 1); // the first player's line cannot be read
        EXPECT_NE(err.find("skipping a bad player line"), std::string::npos) << err;
    }
    // An endless stream does not hold the job beyond its bounded wait
    // (a loose bound: the point is that it ends at all).
    EXPECT_LT(took, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(
    Sim, WholeAnswers,
    testing::Combine(testing::Values(SplitCase{"one_datagram_of_2_kb", 0, 1, 0, false, false, 32, 32},
                                     SplitCase{"split_in_two", 1400, 2, 0, false, false, 32, 32},
                                     SplitCase{"split_in_three", 1100, 3, 0, false, false, 32, 32},
                                     // A continuation after the bounded wait: the first part is kept.
                                     SplitCase{"late_continuation", 1400, 2, 600, false, false, 5, 31},
                                     // Continuations for ever: at most 15 joined.
                                     SplitCase{"endless_continuations", 0, 1, 0, true, false, 32, 32 + 15},
                                     SplitCase{"bad_line_among_good_ones", 1400, 2, 0, false, true, 31, 31}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<SplitCase, bool>>& info) {
        return std::string(std::get<0>(info.param).what) + (std::get<1>(info.param) ? "_many" : "_one");
    });

// A server whose first request was lost answers the resend at once: its
// ping is that round trip, not the second of waiting before the resend.
TEST(HonestPing, ALostFirstRequestCostsItsResendOnly)
{
    struct Case {
        SimKind kind;
        int queryKind;
        bool manyServerJob;
    } cases[] = {{SimKind::QuakeWorld, QUERY_QUAKEWORLD, false},
                 {SimKind::QuakeWorld, QUERY_QUAKEWORLD, true},
                 {SimKind::Quake, QUERY_QUAKE, false},
                 {SimKind::Quake, QUERY_QUAKE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.queryKind) + (c.manyServerJob ? " many" : " one"));
        SimServerConfig config;
        config.kind = c.kind;
        config.name = "Lost Once";
        config.dropFirst = 1;
        sim::Simulator sim;
        std::string error;
        ASSERT_TRUE(sim.Start({config}, error)) << error;
        ClanServer s = test::LoopbackServer(std::to_string(sim.Ports().at(0)));
        QueryEngine engine;
        ASSERT_EQ(test::AskOneServer(engine, s, c.queryKind, c.manyServerJob), 0);
        ASSERT_EQ(s.m_strName, "Lost Once");
        ASSERT_GE(sim.Requests().size(), 2u); // the first request was sent again
        // The resend comes a second after the first request; an answer on
        // loopback takes far less than that.
        EXPECT_LT(s.m_nPing, QueryEngine::kRetryIntervalMs);
    }
}

} // namespace
} // namespace tarvik
