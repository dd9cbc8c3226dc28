// Refresh benchmark: the refresh worker driven without a display over the
// servers of bench/query (40% Quake, 40% QuakeWorld, 10% Hexen II, 10%
// silent; 50 ms reply delay, 2% loss, 8 players and 15 rules each), served
// in-process on 127.0.0.1.
//
//   build/bench/bench_refresh [--benchmark_filter=...]
//
// Parallel/N/S: the parallel refresh of S servers with N in flight at most
// (at the default pace). Default/S: the parallel refresh with the default
// settings (RefreshSettings{}).
// OneAtATime/S: the one-at-a-time refresh of S servers; it takes minutes for
// 1,000 servers, so it runs on a slice of the list (every slice has the same
// mix) and reports the time extrapolated to 1,000 as the counter
// "per_1000_s". Counters: answered (rows with an answer), timeout (TIMEOUT
// rows), window_calls_per_server (calls that reach the window's thread per
// server: main-frame link calls and row-target calls). Figures only: nothing
// here passes or fails on a time.

#include "bench_servers.h"
#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/main_frame_link.h"
#include "query/query_engine.h"
#include "refresh/refresh_target.h"
#include "refresh/refresh_workers.h"
#include "simulator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace tarvik;

using bench::BenchServers;

// Every call that would reach the window's thread.
std::atomic<long> g_windowCalls{0};
struct CountingFrame : MainFrameLink {
    void ShowStatus(const std::string&) override { ++g_windowCalls; }
    void ClearStatus() override { ++g_windowCalls; }
    void SetStepCount(unsigned) override { ++g_windowCalls; }
    void SetProgressPos(int) override { ++g_windowCalls; }
    void EndRefresh() override { ++g_windowCalls; }
    ClanDocument* ActiveDocument() override { return nullptr; }
};

// A list view without a display: counts the rows it is given.
class HeadlessTarget : public RefreshTarget {
public:
    ClanDocument doc;
    std::atomic<int> answered{0};
    std::atomic<int> timeouts{0};

    bool MainWindowExists() const override { return true; }
    bool RefreshRunning() const override { return true; }
    int ViewMode() const override { return IDS_QUAKE_SERVERS; }
    ClanDocument* Document() override { return &doc; }
    void ServerFinished(ServerUpdate u) override
    {
        ++g_windowCalls;
        if (u.write)
            ++(u.row.name == "TIMEOUT" ? timeouts : answered);
    }
    void JobEnded(int, int) override { ++g_windowCalls; }
};

// The simulator for the largest list asked for, shared by every run.
struct Servers {
    sim::Simulator sim;
    std::vector<std::uint16_t> ports;
};
Servers& SharedServers()
{
    static Servers* servers = [] {
        auto* s = new Servers;
        std::string error;
        if (!s->sim.Start(BenchServers(1000), error)) {
            std::fprintf(stderr, "bench_refresh: %s\n", error.c_str());
            std::exit(1);
        }
        s->ports = s->sim.Ports();
        return s;
    }();
    return *servers;
}

void RunRefresh(benchmark::State& state, bool oneAtATime, int inFlight, int count,
                int packetsPerSecond = RefreshSettings::kDefaultPacketsPerSecond)
{
    Servers& servers = SharedServers();
    QueryEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<HeadlessTarget>();
        auto& list = target->doc.GetCategoryList(IDS_QUAKE_SERVERS);
        for (int i = 0; i < count; ++i) {
            ClanServer s;
            s.m_strIP = "127.0.0.1";
            s.m_strPort = std::to_string(servers.ports[std::size_t(i)]);
            list.AddServer(s);
        }
        RefreshJob job;
        job.mode = IDS_QUAKE_SERVERS;
        job.rows = RefreshJob::RowsOf(list);
        job.settings.oneAtATime = oneAtATime;
        job.settings.serversInFlight = inFlight;
        job.settings.packetsPerSecond = packetsPerSecond;
        CountingFrame frame;
        RegisterMainFrame(&frame);
        g_windowCalls = 0;
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        RunRefreshJob(*target, engine, job);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        state.counters["answered"] = target->answered.load();
        state.counters["timeout"] = target->timeouts.load();
        state.counters["per_1000_s"] = seconds * 1000.0 / count;
        state.counters["window_calls_per_server"] = double(g_windowCalls.load()) / count;
        state.counters["end_rate"] = engine.LastRate();
        RegisterMainFrame(nullptr);
    }
}

void Parallel(benchmark::State& state)
{
    RunRefresh(state, false, int(state.range(0)), int(state.range(1)));
}
void Default(benchmark::State& state)
{
    const RefreshSettings defaults;
    RunRefresh(state, false, defaults.serversInFlight, int(state.range(0)), defaults.packetsPerSecond);
}
void OneAtATime(benchmark::State& state)
{
    RunRefresh(state, true, 1, int(state.range(0)));
}

// The 100 ms pause at the end of a refresh is part of every figure.
BENCHMARK(Parallel)
    ->Args({64, 1000})
    ->Args({256, 1000})
    ->Args({512, 1000})
    ->Args({1000, 1000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(Default)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(OneAtATime)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
