// The pace of a many-server job: SendPacer on its own (budget, slowing down
// under loss, recovering), and the engine paced against simulated servers.

#include "query/query_engine.h"
#include "query/send_pacer.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {
namespace {

constexpr std::int64_t kMs = 1000;

// Starts as many packets as the pacer lets go, one millisecond at a time for
// two seconds; the most sent in any one second.
int MostInASecond(SendPacer& pacer, int perStart)
{
    std::vector<std::int64_t> sent;
    for (std::int64_t t = 0; t < 2000; ++t)
        while (pacer.MayStart(t * kMs, perStart)) {
            pacer.Sent(t * kMs, perStart);
            for (int i = 0; i < perStart; ++i)
                sent.push_back(t);
        }
    int most = 0;
    for (std::size_t i = 0, j = 0; j < sent.size(); ++j) {
        while (sent[j] - sent[i] >= 1000)
            ++i;
        most = std::max(most, int(j - i + 1));
    }
    return most;
}

TEST(SendPacer, KeepsItsBudgetOverASecond)
{
    for (const int budget : {10, 100, 2000, 20000})
        for (const int perStart : {1, 3}) {
            SCOPED_TRACE(std::to_string(budget) + " per second, " + std::to_string(perStart) + " per start");
            SendPacer pacer(budget);
            pacer.Reset(budget, 0);
            const int most = MostInASecond(pacer, perStart);
            const int burst = std::max(1, budget * SendPacer::kBurstMs / 1000);
            EXPECT_LE(most, budget + burst + perStart);
            EXPECT_GE(most, budget * 9 / 10); // and it does not hold back
        }
}

// Feeds windows of answers, a share of them late (after a resend).
void Feed(SendPacer& pacer, std::int64_t& now, int windows, double lateShare)
{
    for (int w = 0; w < windows; ++w) {
        for (int i = 0; i < 20; ++i)
            pacer.Answered(now, i < int(lateShare * 20));
        now += (SendPacer::kWindowMs + 1) * kMs;
        pacer.Answered(now, false); // closes the window
    }
}

TEST(SendPacer, SlowsDownUnderLossAndRecovers)
{
    SendPacer pacer(2000);
    std::int64_t now = 0;
    pacer.Reset(2000, now);
    Feed(pacer, now, 3, 0.02); // clean enough: stays at the budget
    EXPECT_EQ(pacer.Rate(), 2000);
    Feed(pacer, now, 1, 0.3);
    const int slowed = pacer.Rate();
    EXPECT_LT(slowed, 2000);
    Feed(pacer, now, 20, 0.5); // never below a tenth of the budget
    EXPECT_EQ(pacer.Rate(), 200);
    EXPECT_LE(MostInASecond(pacer, 1), 200 + 4 + 1); // and the slower pace is what goes out
    Feed(pacer, now, 3, 0.07); // between the thresholds: holds
    EXPECT_EQ(pacer.Rate(), 200);
    Feed(pacer, now, 30, 0.0); // clean answers: back up to the budget, not past it
    EXPECT_EQ(pacer.Rate(), 2000);
}

TEST(SendPacer, NoBudgetNoPace)
{
    SendPacer pacer(0);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(pacer.MayStart(0, 3));
    EXPECT_EQ(pacer.WaitUs(0, 3), 0);
}

// The engine against QuakeWorld servers (every request a status request):
// no server is starved, the status requests keep the budget, and loss
// slows the pace.
TEST(PacedJob, LossAndBudgetsAgainstTheSimulator)
{
    struct Case {
        int budget;
        double loss;
    } cases[] = {{100, 0.0}, {100, 0.3}, {600, 0.0}, {600, 0.1}, {600, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.budget) + "/s, loss " + std::to_string(c.loss));
        const int count = c.budget * 5 / 4; // more than a second of starts
        std::vector<sim::SimServerConfig> configs;
        for (int i = 0; i < count; ++i) {
            sim::SimServerConfig s;
            s.kind = sim::SimKind::QuakeWorld;
            s.name = "S" + std::to_string(i);
            s.delayMs = 5;
            s.lossRate = c.loss;
            s.seed = unsigned(i + 1);
            configs.push_back(s);
        }
        sim::Simulator sim;
        std::string error;
        ASSERT_TRUE(sim.Start(configs, error)) << error;
        const auto ports = sim.Ports();
        std::vector<QueryTask> tasks(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            tasks[std::size_t(i)].server.m_strIP = "127.0.0.1";
            tasks[std::size_t(i)].server.m_strPort = std::to_string(ports[std::size_t(i)]);
            tasks[std::size_t(i)].kinds = {QUERY_QUAKEWORLD};
        }
        QueryEngine engine;
        engine.SetPacketsPerSecond(c.budget);
        int finished = 0;
        ASSERT_EQ(engine.QueryServers(tasks, 4096, [&](std::size_t) { ++finished; }), 0);
        ASSERT_EQ(finished, count); // every server was taken up and decided
        int answered = 0;
        for (int i = 0; i < count; ++i)
            answered += tasks[std::size_t(i)].server.m_strName == "S" + std::to_string(i);
        // Three transmissions each: with loss p a server stays silent with p^3.
        EXPECT_GE(answered, int(count * (1 - 2 * c.loss * c.loss * c.loss)) - 2);

        std::vector<std::int64_t> at;
        for (const auto& r : sim.Requests())
            at.push_back(r.atMs);
        std::sort(at.begin(), at.end());
        int most = 0;
        for (std::size_t i = 0, j = 0; j < at.size(); ++j) {
            while (at[j] - at[i] >= 1000)
                ++i;
            most = std::max(most, int(j - i + 1));
        }
        // The budget over any second, with a margin for a burst and for the
        // resends that fall due while the pace is spent.
        EXPECT_LE(most, c.budget * 11 / 10 + c.budget * SendPacer::kBurstMs / 1000 + 5) << at.size() << " requests";
        if (c.loss >= 0.3) {
            EXPECT_LT(engine.LastRate(), c.budget); // slowed down
        }
        if (c.loss == 0.0) {
            EXPECT_EQ(engine.LastRate(), c.budget); // never slowed
        }
    }
}

} // namespace
} // namespace tarvik
