// A stop check ends a job of the engine at once: a one-server job leaves
// its record untouched, a many-server job leaves its undecided tasks
// unfinished and reports no more.

#include "query/query_engine.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvik {
namespace {

TEST(StopCheck, EndsJobsAtOnce)
{
    sim::SimServerConfig silent;
    silent.kind = sim::SimKind::Silent;
    sim::SimServerConfig quake;
    quake.name = "Quick";
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start({silent, quake, silent}, error)) << error;
    const auto ports = simulator.Ports();
    auto record = [&](std::size_t i) {
        ClanServer s;
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(ports[i]);
        s.m_strName = "stored";
        return s;
    };

    QueryEngine engine;
    const auto started = std::chrono::steady_clock::now();
    engine.SetStopCheck([&] { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(300); });
    ClanServer one = record(0);
    const ClanServer before = one;
    EXPECT_EQ(engine.QueryServer(one, 1), 1);
    EXPECT_EQ(one, before);

    // The quick server is decided before the stop; the silent ones are not.
    std::vector<QueryTask> tasks;
    for (std::size_t i = 0; i < 3; ++i) {
        QueryTask t;
        t.server = record(i);
        t.kinds = {1, 2, 5};
        t.allAtOnce = true;
        tasks.push_back(t);
    }
    std::vector<std::size_t> started_, finished;
    bool stop = false;
    engine.SetStopCheck([&] { return stop; });
    const int rc = engine.QueryServers(
        tasks, 8,
        [&](std::size_t i) {
            finished.push_back(i);
            stop = true;
        },
        [&](std::size_t i) { started_.push_back(i); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(started_, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(finished, std::vector<std::size_t>{1});
    EXPECT_TRUE(tasks[1].finished);
    EXPECT_EQ(tasks[1].server.m_strName, "Quick");
    EXPECT_FALSE(tasks[0].finished);
    EXPECT_EQ(tasks[0].server, record(0));

    // Without a stop check the engine runs jobs to their end again.
    engine.SetStopCheck({});
    ClanServer again = record(1);
    EXPECT_EQ(engine.QueryServer(again, 1), 0);
    EXPECT_EQ(again.m_strName, "Quick");
}

} // namespace
} // namespace tarvik
