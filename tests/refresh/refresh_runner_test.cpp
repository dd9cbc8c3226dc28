// The runner keeps one job on the engine, and its shutdown never waits for a
// worker that is waiting for the GUI thread; the refresh settings.

#include "refresh/refresh_runner.h"
#include "refresh/refresh_settings.h"
#include "refresh_fixture.h"
#include "temp_settings.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <thread>

namespace tarvik::test {
namespace {

using sim::SimKind;
using namespace std::chrono_literals;

TEST_F(RefreshFixture, SecondRequestStopsTheFirstAndRunsAfterIt)
{
    Serve({SimServer(SimKind::Silent, ""), SimServer(SimKind::Silent, ""), SimServer(SimKind::Quake, "Alpha")});
    RefreshRunner runner(target);
    RefreshJob first = Job(true); // one at a time: six seconds per silent server
    const auto firstCancel = first.cancel;
    runner.Start(std::move(first));
    std::this_thread::sleep_for(100ms);
    runner.Start(Job(false));
    ASSERT_TRUE(runner.WaitUntilIdle(30s));
    EXPECT_TRUE(firstCancel->load());
    EXPECT_EQ(runner.LastExitCode(), 0);
    // Only the second job ended the refresh; the first ended quietly.
    const auto events = frame.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 1);
    EXPECT_EQ(target.rows.at(2).cells[0], "Alpha");
}

TEST_F(RefreshFixture, ShutdownStopsARunningJobQuietly)
{
    Serve({SimServer(SimKind::Silent, ""), SimServer(SimKind::Silent, "")});
    RefreshRunner runner(target);
    runner.Start(Job(true));
    std::this_thread::sleep_for(100ms);
    runner.Shutdown();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(runner.LastExitCode(), 1);
    const auto events = frame.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
    runner.Start(Job(true)); // ignored from now on
    EXPECT_FALSE(runner.Running());
}

// A target that carries its updates to the GUI thread and waits for them,
// as the main-frame link's status calls do.
class GuiTarget : public FakeTarget {
public:
    std::atomic<int> posted{0};
    void ServerFinished(ServerUpdate u) override
    {
        ++posted;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { FakeTarget::ServerFinished(std::move(u)); },
            Qt::BlockingQueuedConnection);
    }
};

TEST(RefreshRunnerShutdown, ServesTheGuiThreadWhileWaiting)
{
    int argc = 1;
    char name[] = "tests_refresh";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start({SimServer(SimKind::Quake, "Alpha"), SimServer(SimKind::Silent, "")}, error)) << error;
    GuiTarget target;
    auto& list = target.doc.GetCategoryList(IDS_QUAKE_SERVERS);
    for (auto port : simulator.Ports()) {
        ClanServer s;
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(port);
        list.AddServer(s);
    }
    RefreshRunner runner(target);
    RefreshJob job;
    job.mode = IDS_QUAKE_SERVERS;
    job.rows = RefreshJob::RowsOf(list);
    runner.Start(std::move(job));
    // The GUI thread does not serve events until the worker waits for it.
    for (int i = 0; i < 500 && target.posted == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(target.posted, 1);
    runner.Shutdown();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(target.written, std::vector<int>{0});
}

// The end of each job comes once, after its last row, however it ended: run
// to its end, stopped by the Refresh toggle after the first row, or
// superseded by a newer job.
struct EndCase {
    const char* name;
    bool oneAtATime;
    bool clearToggle;
    int exitCode;
};

class JobEnd : public RefreshFixture, public testing::WithParamInterface<EndCase> { };

TEST_P(JobEnd, ComesOnceAfterTheLastRow)
{
    const EndCase& c = GetParam();
    Serve({SimServer(SimKind::Quake, "A", 30), SimServer(SimKind::Quake, "B", 80), SimServer(SimKind::Silent, "")});
    if (c.clearToggle)
        target.afterWrite = [&](int) { target.running = false; };
    RefreshRunner runner(target);
    RefreshJob job = Job(c.oneAtATime);
    job.id = 7;
    runner.Start(std::move(job));
    ASSERT_TRUE(runner.WaitUntilIdle(30s));
    const auto calls = target.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "ended:7:" + std::to_string(c.exitCode));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("ended:", 0) == 0; }),
              1);
    if (c.clearToggle) {
        EXPECT_EQ(target.written.size(), 1u); // nothing after the toggle was cleared
    } else {
        EXPECT_EQ(target.updates, 3); // one call per server
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JobEnd,
                         testing::Values(EndCase{"ParallelToTheEnd", false, false, 0},
                                         EndCase{"ParallelStopped", false, true, 1},
                                         EndCase{"OneAtATimeStopped", true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshFixture, ASupersededJobEndsOnceBeforeTheNewOne)
{
    Serve({SimServer(SimKind::Silent, ""), SimServer(SimKind::Quake, "Alpha")});
    RefreshRunner runner(target);
    RefreshJob first = Job(true);
    first.id = 1;
    runner.Start(std::move(first));
    std::this_thread::sleep_for(100ms);
    RefreshJob second = Job(false);
    second.id = 2;
    runner.Start(std::move(second));
    ASSERT_TRUE(runner.WaitUntilIdle(30s));
    std::vector<std::string> ends;
    for (const auto& call : target.calls)
        if (call.rfind("ended:", 0) == 0)
            ends.push_back(call);
    EXPECT_EQ(ends, (std::vector<std::string>{"ended:1:1", "ended:2:0"}));
    EXPECT_EQ(target.calls.back(), "ended:2:0");
}

TEST(RefreshSettings, DefaultsBoundsAndStore)
{
    TempSettings settings;
    RefreshSettings s = RefreshSettings::Load();
    EXPECT_FALSE(s.oneAtATime);
    EXPECT_EQ(s.serversInFlight, 2048);
    EXPECT_EQ(s.packetsPerSecond, 5000);
    struct Case {
        const char* key;
        int stored;
        int loaded;
    } cases[] = {{"ServersInFlight", 1, 1},      {"ServersInFlight", 200, 200},   {"ServersInFlight", 0, 1},
                 {"ServersInFlight", -5, 1},     {"ServersInFlight", 4096, 4096}, {"ServersInFlight", 5000, 4096},
                 {"PacketsPerSecond", 300, 300}, {"PacketsPerSecond", 0, 10},     {"PacketsPerSecond", 500000, 100000}};
    for (const auto& c : cases) {
        SettingsStore::WriteInt("Refresh", c.key, c.stored);
        const RefreshSettings loaded = RefreshSettings::Load();
        EXPECT_EQ(std::string(c.key) == "ServersInFlight" ? loaded.serversInFlight : loaded.packetsPerSecond, c.loaded)
            << c.key << " " << c.stored;
    }
    SettingsStore::WriteString("Refresh", "ServersInFlight", "lots");
    SettingsStore::WriteString("Refresh", "PacketsPerSecond", "fast");
    EXPECT_EQ(RefreshSettings::Load().serversInFlight, 2048);
    EXPECT_EQ(RefreshSettings::Load().packetsPerSecond, 5000);
    s.oneAtATime = true;
    s.serversInFlight = 8;
    s.packetsPerSecond = 150;
    s.Save();
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "OneAtATime"), 1);
    const RefreshSettings back = RefreshSettings::Load();
    EXPECT_TRUE(back.oneAtATime);
    EXPECT_EQ(back.serversInFlight, 8);
    EXPECT_EQ(back.packetsPerSecond, 150);
}

} // namespace
} // namespace tarvik::test
