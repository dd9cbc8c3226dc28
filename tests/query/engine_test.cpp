// QueryEngine against simulated servers on loopback: what one job reports, what
// it sends when, and the many-server jobs.

#include "query/quake_protocol.h"
#include "query/quakeworld_protocol.h"
#include "query/query_engine.h"
#include "run_program.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>

namespace tarvik {
namespace {

using sim::SimKind;
using sim::SimServerConfig;

class SimFixture : public testing::Test {
protected:
    void Serve(std::vector<SimServerConfig> configs)
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(configs, error)) << error;
        m_ports = m_sim.Ports();
    }
    ClanServer Record(std::size_t i) const
    {
        ClanServer s;
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(m_ports.at(i));
        return s;
    }
    std::vector<sim::SimRequest> RequestsOf(std::size_t i) const
    {
        std::vector<sim::SimRequest> out;
        for (auto& r : m_sim.Requests())
            if (r.server == i)
                out.push_back(r);
        return out;
    }
    sim::Simulator m_sim;
    std::vector<std::uint16_t> m_ports;
};

SimServerConfig Server(SimKind kind, const std::string& name)
{
    SimServerConfig c;
    c.kind = kind;
    c.name = name;
    c.map = "e1m1";
    c.maxPlayers = 16;
    return c;
}

SimServerConfig Populated(SimKind kind, const std::string& name)
{
    SimServerConfig c = Server(kind, name);
    c.players = {{0,
                  std::string("\x92\x93"
                              "Ace"),
                  4, 13, 25, 3725, 48, "base", "10.0.0.1:27001"},
                 {1, "Bob", 1, 2, -3, 59, 120, "skin2", "10.0.0.2:27001"}};
    c.rules = {{"sv_gravity", "800"}, {"deathmatch", "1"}, {"teamplay", "0"}, {"samelevel", "2"}};
    return c;
}

std::vector<std::string> Names(const ClanServer& s)
{
    std::vector<std::string> names;
    for (const auto& p : s.m_players)
        names.push_back(p.m_strName);
    return names;
}

TEST_F(SimFixture, EachKindReportsTheSameFields)
{
    Serve({Populated(SimKind::Quake, "Q1"), Populated(SimKind::Hexen2, "H2"), Populated(SimKind::QuakeWorld, "QW")});
    QueryEngine engine;
    struct Case {
        std::size_t server;
        int kind;
        std::vector<std::string> rules;
        std::vector<std::string> players;
    } cases[] = {
        // Quake and Hexen II keep the reply's order and leave default rules out.
        {0, QUERY_QUAKE, {"deathmatch=1", "samelevel=2"}, {"01Ace", "Bob"}},
        {1, QUERY_HEXEN2, {"deathmatch=1", "samelevel=2"}, {"01Ace", "Bob"}},
        // QuakeWorld keeps every rule and lists rules and players reversed.
        {2, QUERY_QUAKEWORLD, {"samelevel=2", "teamplay=0", "deathmatch=1", "sv_gravity=800"}, {"Bob", "01Ace"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ClanServer s = Record(c.server);
        s.m_strLocation = "Here";
        const ClanServer before = s;
        ASSERT_EQ(engine.QueryServer(s, c.kind), 0);
        EXPECT_EQ(s.m_strName, c.kind == QUERY_QUAKE ? "Q1" : c.kind == QUERY_HEXEN2 ? "H2" : "QW");
        EXPECT_EQ(s.m_strAddress, "localhost");
        EXPECT_EQ(s.m_strMap, "e1m1");
        EXPECT_EQ(s.m_nPlayers, 2);
        EXPECT_EQ(s.m_nMaxPlayers, 16);
        EXPECT_EQ(s.m_strPlayers, "2/16");
        EXPECT_LT(s.m_nPing, 9999);
        EXPECT_EQ(s.m_rules, c.rules);
        EXPECT_EQ(Names(s), c.players);
        EXPECT_EQ(s.m_strIP, before.m_strIP);
        EXPECT_EQ(s.m_strPort, before.m_strPort);
        EXPECT_EQ(s.m_strLocation, "Here");
        const auto& ace = s.m_players[c.kind == QUERY_QUAKEWORLD ? 1 : 0];
        EXPECT_EQ(ace.m_nNumber, 0);
        EXPECT_EQ(ace.m_nTopColor, 4);
        EXPECT_EQ(ace.m_nBottomColor, 13);
        EXPECT_EQ(ace.m_nFrags, 25);
        if (c.kind == QUERY_QUAKEWORLD) {
            EXPECT_EQ(ace.m_nTime, 3720); // whole minutes on the wire
            EXPECT_EQ(ace.m_nPing, 48);
            EXPECT_EQ(ace.m_strSkin, "base");
            EXPECT_EQ(ace.m_strEmail, "");
        } else {
            EXPECT_EQ(ace.m_nTime, 3725);
            EXPECT_EQ(ace.m_nPing, 0);
            EXPECT_EQ(ace.m_strSkin, "");
            EXPECT_EQ(ace.m_strEmail, "10.0.0.1:27001");
        }
    }
}

TEST_F(SimFixture, EveryJobSendsItsOwnServerInfoRequest)
{
    Serve({Server(SimKind::Silent, "")});
    QueryEngine engine;
    const int kinds[] = {QUERY_HEXEN2, QUERY_QUAKE, QUERY_HEXEN2};
    for (const int kind : kinds) {
        ClanServer s = Record(0);
        ASSERT_EQ(engine.QueryServer(s, kind), 0);
    }
    const auto requests = RequestsOf(0);
    ASSERT_EQ(requests.size(), 9u);
    const std::string quake("\x80\x00\x00\x0c\x02QUAKE\x00\x03", 12);
    const std::string hexen("\x80\x00\x00\x0e\x02HEXENII\x00\x04", 14);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(requests[i].bytes, i / 3 == 1 ? quake : hexen) << i;
}

TEST_F(SimFixture, SilentServerGetsThreeTransmissionsThenTimesOut)
{
    Serve({Server(SimKind::Silent, "")});
    QueryEngine engine;
    ClanServer s = Record(0);
    s.m_strMap = "oldmap";
    s.m_strAddress = "old.host";
    s.m_nPing = 77;
    s.m_strPlayers = "3/8";
    ClanServer expected = s;
    expected.m_strName = "TIMEOUT";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(engine.QueryServer(s, QUERY_QUAKEWORLD), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(s, expected); // only the name changes

    const auto requests = RequestsOf(0);
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ(r.bytes, QuakeWorldStatusRequest());
    // Never early: the repeats follow the schedule 0, 1000, 1500 and the
    // give-up at 2000 ms. The simulator stamps a request when it reads it, so
    // a late read of the first one shortens the gap it sees; the margin
    // allows for that on a busy machine and still catches an early resend.
    EXPECT_GE(requests[1].atMs - requests[0].atMs, 900);
    EXPECT_GE(requests[2].atMs - requests[1].atMs, 400);
    EXPECT_GE(took, std::chrono::milliseconds(1995));
}

TEST_F(SimFixture, ClosedPortIsDown)
{
    SimServerConfig closed = Server(SimKind::Quake, "gone");
    closed.faults.closed = true;
    Serve({closed});
    QueryEngine engine;
    for (const int kind : {QUERY_QUAKE, QUERY_QUAKEWORLD}) {
        ClanServer s = Record(0);
        s.m_strMap = "kept";
        ASSERT_EQ(engine.QueryServer(s, kind), 0);
        EXPECT_EQ(s.m_strName, "DOWN");
        EXPECT_EQ(s.m_strMap, "kept");
    }
}

TEST_F(SimFixture, JobsThatDoNotRunLeaveTheRecordAlone)
{
    Serve({Populated(SimKind::Quake, "Q1")});
    QueryEngine engine;
    ClanServer s = Record(0);
    const ClanServer before = s;
    EXPECT_EQ(engine.QueryServer(s, 0), 0);
    EXPECT_EQ(engine.QueryServer(s, 3), 0);
    EXPECT_EQ(engine.QueryServer(s, 4), 0);
    EXPECT_EQ(s, before);
    EXPECT_TRUE(RequestsOf(0).empty());

    ClanServer unknown;
    unknown.m_strIP = "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";
    const ClanServer unknownBefore = unknown;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.QueryServer(unknown, QUERY_QUAKE), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid: host not found\n");
    EXPECT_EQ(unknown, unknownBefore);

    engine.FailNextWaitForTesting(EINVAL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.QueryServer(s, QUERY_QUAKE), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("select: "), std::string::npos);
    EXPECT_EQ(s, before);

    // The engine is fine afterwards.
    EXPECT_EQ(engine.QueryServer(s, QUERY_QUAKE), 0);
    EXPECT_EQ(s.m_strName, "Q1");
}

TEST_F(SimFixture, SecondJobReportsOnlyItsOwnServer)
{
    Serve({Populated(SimKind::Quake, "Busy"), Server(SimKind::Silent, "")});
    QueryEngine engine;
    ClanServer busy = Record(0);
    ASSERT_EQ(engine.QueryServer(busy, QUERY_QUAKE), 0);
    ASSERT_EQ(busy.m_strName, "Busy");
    ClanServer silent = Record(1);
    ClanServer expected = silent;
    expected.m_strName = "TIMEOUT";
    ASSERT_EQ(engine.QueryServer(silent, QUERY_QUAKE), 0);
    EXPECT_EQ(silent, expected);
}

TEST_F(SimFixture, QuakeWalkAsksEachRuleAndPlayerOnce)
{
    SimServerConfig c = Server(SimKind::Quake, "Two Rules");
    c.rules = {{"r1", "a"}, {"r2", "b"}};
    c.delayMs = 20;
    Serve({c});
    QueryEngine engine;
    ClanServer s = Record(0);
    ASSERT_EQ(engine.QueryServer(s, QUERY_QUAKE), 0);
    EXPECT_EQ(s.m_strName, "Two Rules");
    EXPECT_EQ(s.m_rules, (std::vector<std::string>{"r1=a", "r2=b"}));
    EXPECT_TRUE(s.m_players.empty());
    // Four distinct requests enter the ping average: server info and three
    // rule requests; a server without players is not asked for any.
    std::vector<std::string> sent;
    for (const auto& r : RequestsOf(0))
        sent.push_back(r.bytes);
    EXPECT_EQ(sent,
              (std::vector<std::string>{ServerInfoRequest(false), RuleInfoRequest(""), RuleInfoRequest("r1"),
                                        RuleInfoRequest("r2")}));
    // Four answers of 20 ms each over four requests; a send is timed just
    // after it leaves, so the simulator may have read it up to a fraction of
    // a millisecond earlier.
    EXPECT_GE(s.m_nPing, 19);
}

TEST_F(SimFixture, EmptySlotIsSkippedAfterItsRetries)
{
    SimServerConfig c = Populated(SimKind::Quake, "Slots");
    c.playerCount = 3; // the third slot never answers
    Serve({c});
    QueryEngine engine;
    ClanServer s = Record(0);
    ASSERT_EQ(engine.QueryServer(s, QUERY_QUAKE), 0);
    EXPECT_EQ(s.m_nPlayers, 3);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"01Ace", "Bob"}));
    int asksForSlot2 = 0;
    for (const auto& r : RequestsOf(0))
        asksForSlot2 += r.bytes == PlayerInfoRequest(2);
    EXPECT_EQ(asksForSlot2, 3);
}

struct FaultCase {
    const char* what;
    SimKind kind;
    void (*set)(sim::SimFaults&);
    std::string name; // expected m_strName ("Server": nothing reported)
    int players; // expected players in the list
    const char* diagnostic;
};

class Faults : public SimFixture, public testing::WithParamInterface<FaultCase> { };

TEST_P(Faults, AreHandled)
{
    const FaultCase& c = GetParam();
    SimServerConfig config = Populated(c.kind, "Faulty");
    c.set(config.faults);
    Serve({config});
    QueryEngine engine;
    ClanServer s = Record(0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(engine.QueryServer(s, c.kind == SimKind::QuakeWorld ? QUERY_QUAKEWORLD : QUERY_QUAKE), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.m_strName, c.name);
    EXPECT_EQ(static_cast<int>(s.m_players.size()), c.players);
    EXPECT_NE(err.find(c.diagnostic), std::string::npos) << err;
}

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sim, Faults,
    testing::Values(
        FaultCase{"length_field_one_too_big", SimKind::Quake, [](sim::SimFaults& f) { f.wrongLength = true; },
                  "TIMEOUT", 0, "Ignoring bogus packet; length"},
        // The server-info reply loses its count bytes: the name was read
        // before the fault and is what gets reported.
        FaultCase{"quake_reply_cut_short", SimKind::Quake, [](sim::SimFaults& f) { f.truncate = true; }, "Faulty", 0,
                  "error on packet opcode 83"},
        FaultCase{"duplicate_replies", SimKind::Quake, [](sim::SimFaults& f) { f.duplicate = true; }, "Faulty", 2, ""},
        FaultCase{"quakeworld_duplicates", SimKind::QuakeWorld, [](sim::SimFaults& f) { f.duplicate = true; }, "Faulty",
                  2, ""},
        FaultCase{"odd_quakeworld_header", SimKind::QuakeWorld, [](sim::SimFaults& f) { f.oddHeader = true; }, "Faulty",
                  2, "Odd packet from QW server, processing anyway ...\n"},
        FaultCase{"quakeworld_reply_cut_in_last_name", SimKind::QuakeWorld,
                  [](sim::SimFaults& f) { f.truncate = true; }, "Faulty", 1, ""},
        // A line that cannot be read costs that player, not the server.
        FaultCase{"three_number_player_line", SimKind::QuakeWorld, [](sim::SimFaults& f) { f.badPlayerLine = true; },
                  "Faulty", 1, "skipping a bad player line: 0 25 62 \"??Ace\""}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

TEST_F(SimFixture, LossIsRecoveredByRepeats)
{
    SimServerConfig c = Populated(SimKind::Quake, "Lossy");
    c.lossRate = 0.25;
    c.seed = 7;
    Serve({c});
    QueryEngine engine;
    ClanServer s = Record(0);
    ASSERT_EQ(engine.QueryServer(s, QUERY_QUAKE), 0);
    EXPECT_EQ(s.m_strName, "Lossy");
    // A walk given up keeps what it had; whatever came is in the reply's order.
    const std::vector<std::string> all = {"deathmatch=1", "samelevel=2"};
    ASSERT_LE(s.m_rules.size(), all.size());
    EXPECT_TRUE(std::equal(s.m_rules.begin(), s.m_rules.end(), all.begin()));
    EXPECT_GT(RequestsOf(0).size(), 8u); // some requests went more than once
}

// ---- many servers as one job ----

// A many-server job resends a lost walk request after a few round trips and
// keeps resending until the fixed give-up, so heavy loss still yields the
// whole walk, and an empty slot is still skipped.
TEST_F(SimFixture, ManyServerWalkSurvivesHeavyLoss)
{
    SimServerConfig c = Populated(SimKind::Quake, "Very Lossy");
    for (int r = 0; r < 15; ++r)
        c.rules.push_back({"rule" + std::to_string(r), std::to_string(r)});
    c.playerCount = 3; // the third slot never answers
    c.lossRate = 0.4;
    c.seed = 3;
    c.delayMs = 10;
    Serve({c});
    QueryEngine engine;
    std::vector<QueryTask> tasks(1);
    tasks[0].server = Record(0);
    ASSERT_EQ(engine.QueryServers(tasks), 0);
    const ClanServer& s = tasks[0].server;
    ASSERT_EQ(s.m_strName, "Very Lossy");
    EXPECT_EQ(s.m_rules.size(), 4u - 2u + 15u); // the two default rules are filtered out
    EXPECT_EQ(Names(s), (std::vector<std::string>{"01Ace", "Bob"}));
    EXPECT_EQ(s.m_nPlayers, 3);
}

struct Outcome {
    int kind;
    std::string name, map, players;
    std::vector<std::string> rules, names;
    int lookupError;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << o.kind << " " << o.name << " " << o.map << " " << o.players << " " << o.lookupError;
}

TEST_F(SimFixture, AnyGivesTheAnswersOfAuto)
{
    SimServerConfig closed = Server(SimKind::Quake, "closed");
    closed.faults.closed = true;
    SimServerConfig lateQuake = Populated(SimKind::Quake, "Slow Quake");
    lateQuake.delayMs = 300; // answers after its QuakeWorld and Hexen II siblings were asked
    Serve({Populated(SimKind::Quake, "Q"), Populated(SimKind::QuakeWorld, "W"), Populated(SimKind::Hexen2, "H"),
           Server(SimKind::Silent, ""), closed, lateQuake});

    std::vector<QueryTask> base;
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        QueryTask t;
        t.server = Record(i);
        t.kinds = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};
        base.push_back(t);
    }
    QueryTask unresolved;
    unresolved.server.m_strIP = "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";
    unresolved.kinds = base[0].kinds;
    base.push_back(unresolved);

    std::map<bool, std::vector<Outcome>> outcomes;
    for (const bool allAtOnce : {false, true}) {
        std::vector<QueryTask> tasks = base;
        for (auto& t : tasks)
            t.allAtOnce = allAtOnce;
        std::vector<int> calls(tasks.size(), 0);
        QueryEngine engine;
        testing::internal::CaptureStderr();
        ASSERT_EQ(engine.QueryServers(tasks, 2,
                                      [&](std::size_t i) {
                                          ++calls.at(i);
                                          EXPECT_TRUE(tasks[i].finished);
                                      }),
                  0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, std::vector<int>(tasks.size(), 1));
        for (const auto& t : tasks)
            outcomes[allAtOnce].push_back({t.kind, t.server.m_strName, t.server.m_strMap, t.server.m_strPlayers,
                                           t.server.m_rules, Names(t.server), t.lookupError});
    }
    const std::vector<Outcome>& got = outcomes[false];
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].kind, QUERY_QUAKE);
    EXPECT_EQ(got[1].kind, QUERY_QUAKEWORLD);
    EXPECT_EQ(got[2].kind, QUERY_HEXEN2);
    EXPECT_EQ(got[2].name, "H");
    EXPECT_EQ(got[3].kind, 0);
    EXPECT_EQ(got[3].name, "TIMEOUT");
    EXPECT_EQ(got[4].kind, QUERY_QUAKE);
    EXPECT_EQ(got[4].name, "DOWN");
    EXPECT_EQ(got[5].name, "Slow Quake");
    EXPECT_EQ(got[6].kind, 0);
    EXPECT_EQ(got[6].lookupError, 11001);
    EXPECT_EQ(outcomes[true], got);
}

// Asking every kind at once must not flood a live server: the Hexen II
// request waits a moment behind the Quake one, and a kind that answered
// stops the later kinds from being asked at all.
TEST_F(SimFixture, AnyStopsAskingOnceAnEarlierKindAnswered)
{
    Serve({Populated(SimKind::Quake, "Quick Quake"), Populated(SimKind::QuakeWorld, "Quick QW")});
    QueryEngine engine;
    std::vector<QueryTask> tasks(2);
    for (std::size_t i = 0; i < 2; ++i) {
        tasks[i].server = Record(i);
        tasks[i].kinds = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};
        tasks[i].allAtOnce = true;
    }
    ASSERT_EQ(engine.QueryServers(tasks), 0);
    EXPECT_EQ(tasks[0].kind, QUERY_QUAKE);
    EXPECT_EQ(tasks[1].kind, QUERY_QUAKEWORLD);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto requests = RequestsOf(i);
        EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                                 [](const sim::SimRequest& r) { return r.bytes == ServerInfoRequest(true); }))
            << "server " << i << " was asked for Hexen II";
    }
    // The Quake server saw one status request of the QuakeWorld kind at most.
    int qw = 0;
    for (const auto& r : RequestsOf(0))
        qw += r.bytes == QuakeWorldStatusRequest();
    EXPECT_LE(qw, 1);
}

// A server whose kind is known is asked that kind alone: one status request.
// When it has changed (here a QuakeWorld server on the address of a known
// Quake one) the other kinds follow a moment later and their answer is kept;
// a silent server still gets every kind.
TEST_F(SimFixture, KnownKindGoesFirstAlone)
{
    Serve({Populated(SimKind::QuakeWorld, "Known QW"), Populated(SimKind::QuakeWorld, "Changed"),
           Server(SimKind::Silent, "")});
    QueryEngine engine;
    std::vector<QueryTask> tasks(3);
    const std::vector<int> kinds[3] = {{QUERY_QUAKEWORLD, QUERY_QUAKE, QUERY_HEXEN2},
                                       {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2},
                                       {QUERY_QUAKEWORLD, QUERY_QUAKE, QUERY_HEXEN2}};
    for (std::size_t i = 0; i < 3; ++i) {
        tasks[i].server = Record(i);
        tasks[i].kinds = kinds[i];
        tasks[i].allAtOnce = true;
        tasks[i].firstAloneMs = QueryEngine::kRetryIntervalMs;
    }
    ASSERT_EQ(engine.QueryServers(tasks), 0);

    EXPECT_EQ(tasks[0].kind, QUERY_QUAKEWORLD);
    EXPECT_EQ(tasks[0].server.m_strName, "Known QW");
    const auto known = RequestsOf(0);
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].bytes, QuakeWorldStatusRequest());

    EXPECT_EQ(tasks[1].kind, QUERY_QUAKEWORLD);
    EXPECT_EQ(tasks[1].server.m_strName, "Changed");
    const auto changed = RequestsOf(1);
    ASSERT_GE(changed.size(), 2u);
    EXPECT_EQ(changed[0].bytes, ServerInfoRequest(false));
    const auto qw = std::find_if(changed.begin(), changed.end(),
                                 [](const sim::SimRequest& r) { return r.bytes == QuakeWorldStatusRequest(); });
    ASSERT_NE(qw, changed.end());
    EXPECT_GE(qw->atMs - changed[0].atMs, QueryEngine::kRetryIntervalMs - 5);

    EXPECT_EQ(tasks[2].kind, 0);
    EXPECT_EQ(tasks[2].server.m_strName, "TIMEOUT");
    std::map<std::string, int> asked;
    for (const auto& r : RequestsOf(2))
        ++asked[r.bytes];
    EXPECT_EQ(asked[QuakeWorldStatusRequest()], 3);
    EXPECT_EQ(asked[ServerInfoRequest(false)], 3);
    EXPECT_EQ(asked[ServerInfoRequest(true)], 3);
}

TEST_F(SimFixture, AutoTriesTheKindsInTurn)
{
    Serve({Server(SimKind::Silent, "")});
    std::vector<QueryTask> tasks(1);
    tasks[0].server = Record(0);
    tasks[0].kinds = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};
    QueryEngine engine;
    ASSERT_EQ(engine.QueryServers(tasks), 0);
    const auto requests = RequestsOf(0);
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[0].bytes, ServerInfoRequest(false));
    EXPECT_EQ(requests[3].bytes, QuakeWorldStatusRequest());
    EXPECT_EQ(requests[6].bytes, ServerInfoRequest(true));
    EXPECT_GE(requests[3].atMs - requests[0].atMs, 1995); // the next kind only after the time-out
    EXPECT_EQ(tasks[0].server.m_strName, "TIMEOUT");
}

TEST_F(SimFixture, ShortOfDescriptorsLowersTheNumberInFlight)
{
    std::vector<SimServerConfig> configs;
    for (int i = 0; i < 40; ++i)
        configs.push_back(Populated(i % 2 ? SimKind::QuakeWorld : SimKind::Quake, "S" + std::to_string(i)));
    Serve(configs);
    const std::string list = testing::TempDir() + "/query_servers.txt";
    {
        std::ofstream out(list);
        for (const auto p : m_ports)
            out << "127.0.0.1:" << p << "\n";
    }
    // 40 servers asked three ways at once want 120 sockets; the shell
    // leaves the program far fewer.
    const auto r = test::RunProgram(
        "/bin/sh",
        {"-c", "ulimit -n 32 && exec \"$0\" query --kind any --max-open 40 --json @\"$1\"", TARVIK_CLI, list});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(r.out.find("\"name\": \"S" + std::to_string(i) + "\""), std::string::npos) << i;
    EXPECT_EQ(r.out.find("SYSERROR"), std::string::npos);
}

} // namespace
} // namespace tarvik
