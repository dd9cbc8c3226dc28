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

// A target that carries its row writes to the GUI thread and waits for
// them, as the view does.
class GuiTarget : public FakeTarget {
public:
    std::atomic<int> posted{0};
    void WriteServerRow(int row, const ClanServer& server, int picture) override
    {
        ++posted;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { FakeTarget::WriteServerRow(row, server, picture); },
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
    runner.Start(std::move(job));
    // The GUI thread does not serve events until the worker waits for it.
    for (int i = 0; i < 500 && target.posted == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(target.posted, 1);
    runner.Shutdown();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(target.written, std::vector<int>{0});
}

TEST(RefreshSettings, DefaultsBoundsAndStore)
{
    TempSettings settings;
    RefreshSettings s = RefreshSettings::Load();
    EXPECT_FALSE(s.oneAtATime);
    EXPECT_EQ(s.serversInFlight, 64);
    struct Case {
        int stored;
        int loaded;
    } cases[] = {{1, 1}, {200, 200}, {0, 1}, {-5, 1}, {1024, 1024}, {5000, 1024}};
    for (const auto& c : cases) {
        SettingsStore::WriteInt("Refresh", "ServersInFlight", c.stored);
        EXPECT_EQ(RefreshSettings::Load().serversInFlight, c.loaded) << c.stored;
    }
    SettingsStore::WriteString("Refresh", "ServersInFlight", "lots");
    EXPECT_EQ(RefreshSettings::Load().serversInFlight, 64);
    s.oneAtATime = true;
    s.serversInFlight = 8;
    s.Save();
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "OneAtATime"), 1);
    const RefreshSettings back = RefreshSettings::Load();
    EXPECT_TRUE(back.oneAtATime);
    EXPECT_EQ(back.serversInFlight, 8);
}

} // namespace
} // namespace tarvik::test
