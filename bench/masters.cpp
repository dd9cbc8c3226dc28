// Master servers: three simulated masters that list 5,000 servers together
// (with overlaps), asked at once with and without a silent fourth master,
// and the CPU cost of reading and joining 5,000 entries.

#include "net/master_query.h"
#include "simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace tarvik;

namespace {

constexpr int kServers = 5000;

std::string ServerText(int i)
{
    return "127.1." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255) + ":27500";
}

// Master m of three lists servers [m * 1500, m * 1500 + 2000): together
// 5,000 distinct servers, 1,000 of them listed twice.
std::vector<std::string> ListOf(int m)
{
    std::vector<std::string> list;
    // The ranges are 0 to 1999, 1500 to 3499 and 3000 to 4999, so neighbours share 500 servers. A
    // larger m is cut off at kServers.
    for (int i = m * 1500; i < std::min(kServers, m * 1500 + 2000); ++i)
        list.push_back(ServerText(i));
    return list;
}

void AskThreeMasters(benchmark::State& state)
{
    const bool withSilent = state.range(0) != 0;
    const auto kind = state.range(1) != 0 ? sim::SimKind::DarkPlacesMaster : sim::SimKind::QuakeWorldMaster;
    std::vector<sim::SimServerConfig> configs;
    for (int m = 0; m < 3; ++m) {
        sim::SimServerConfig c;
        c.kind = kind;
        c.listOwn = false;
        c.list = ListOf(m);
        c.perDatagram = kind == sim::SimKind::DarkPlacesMaster ? 180 : 230; // about 1,400 bytes each
        configs.push_back(c);
    }
    if (withSilent) {
        // The fault is set on the copy, so the first master itself still answers. The copy repeats
        // that master's list, so the joined lists still hold 5,000 distinct servers.
        configs.push_back(configs[0]);
        configs.back().faults.silent = true;
    }
    sim::Simulator sim;
    std::string error;
    // Started once, outside the timed loop; a failed start marks the run as skipped and leaves
    // before the loop.
    if (!sim.Start(configs, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> masters;
    for (auto port : sim.Ports())
        masters.push_back("127.0.0.1:" + std::to_string(port));
    MasterQueryOptions options;
    options.kind = kind == sim::SimKind::DarkPlacesMaster ? MasterKind::DarkPlaces : MasterKind::QuakeWorld;
    options.timeoutMs = kDefaultMasterTimeoutMs;
    std::size_t found = 0;
    for (auto _ : state) {
        const MasterQueryResult r = QueryMasters(masters, options);
        // Each pass overwrites this, so the counter shows the last pass, not a sum.
        found = r.servers.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["servers"] = double(found);
    state.counters["timeout_ms"] = options.timeoutMs;
}
// Wall time is what counts here, because waiting for replies uses hardly any CPU time.
BENCHMARK(AskThreeMasters)
    ->ArgNames({"silent", "dp"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The reading and joining alone: the three masters' replies as datagrams.
void JoinFiveThousandEntries(benchmark::State& state)
{
    std::vector<std::vector<std::string>> datagrams(3);
    for (int m = 0; m < 3; ++m) {
        // The literal is split because a hex escape takes in every hex digit that follows: with
        // the d directly after it, the last \xFF would be read as one longer escape. These 6
        // header bytes are also what resize(6) keeps below.
        std::string d("\xFF\xFF\xFF\xFF"
                      "d\n",
                      6);
        int inDatagram = 0;
        for (const std::string& text : ListOf(m)) {
            const auto colon = text.rfind(':');
            int a, b, c, dd;
            std::sscanf(text.substr(0, colon).c_str(), "%d.%d.%d.%d", &a, &b, &c, &dd);
            const int port = std::stoi(text.substr(colon + 1));
            // Six bytes per entry, the port's high byte first: 27500 becomes 107 and 108.
            d += std::string{char(a), char(b), char(c), char(dd), char(port >> 8), char(port & 255)};
            // 2,000 entries fill eight datagrams of 6 + 230 * 6 = 1,386 bytes and leave 160
            // entries for a ninth, which is added after the loop.
            if (++inDatagram == 230) {
                datagrams[m].push_back(d);
                d.resize(6);
                inDatagram = 0;
            }
        }
        datagrams[m].push_back(d);
    }
    std::vector<MasterEntry> entries;
    std::size_t joined = 0;
    for (auto _ : state) {
        // A new union for each pass; with a shared one, later passes would only meet servers
        // already joined.
        MasterServerUnion all;
        for (int m = 0; m < 3; ++m)
            for (const std::string& d : datagrams[m]) {
                // clear() keeps the capacity, so the vector need not allocate afresh for each
                // datagram.
                entries.clear();
                ParseQuakeWorldMasterReply(d.data(), d.size(), entries);
                for (const MasterEntry& e : entries)
                    all.Add(e, std::size_t(m));
            }
        joined = all.Servers().size();
        benchmark::DoNotOptimize(joined);
    }
    state.counters["servers"] = double(joined);
}
BENCHMARK(JoinFiveThousandEntries)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
