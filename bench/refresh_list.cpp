// The main list at size: a category of 20,000 servers shown, sorted and
// rewritten by a refresh, in a window without a display (offscreen).
//
//   build/bench/bench_refresh_list [--benchmark_filter=...]
//
// Fill/N: switching to a category of N servers (one model reset, the
// column widths, the first paint; counters switch_ms and paint_ms split
// it). Sort/N: one header click (by ping, then by name). Search/N: one
// keystroke in the filter bar's search field (the filter proxy judging
// every row), alternating a text that keeps a tenth of the rows and none.
// Figures only: nothing here passes or fails on a time.

#include "data/categories.h"
#include "data/clan_document.h"
#include "ui/views/main_list_view.h"
#include "ui/views/server_filter_proxy.h"

#include <QApplication>
#include <QHeaderView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace tarvik;
using Clock = std::chrono::steady_clock;

void FillList(ClanDocument& doc, int count)
{
    auto& list = doc.GetCategoryList(IDS_QUAKE_EUROPE);
    list.RemoveAllServers();
    for (int i = 0; i < count; ++i) {
        ClanServer s;
        s.m_strName = "Server number " + std::to_string(i * 7919 % count);
        s.m_strAddress = "host" + std::to_string(i) + ".example.net";
        s.m_strIP =
            "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        s.m_strPort = std::to_string(26000 + i % 1000);
        s.m_strLocation = "Lab";
        s.m_strMap = "dm" + std::to_string(i % 6 + 1);
        s.m_strPlayers = std::to_string(i % 17) + "/16";
        s.m_nPing = 20 + i * 31 % 400;
        list.AddServer(s);
    }
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Fill(benchmark::State& state)
{
    const int count = int(state.range(0));
    ClanDocument doc;
    FillList(doc, count);
    ui::MainListView view;
    view.resize(1000, 600);
    view.show();
    view.SetDocument(&doc);
    double fill = 0, paint = 0;
    for (auto _ : state) {
        view.OnUpdate(nullptr, 0, nullptr); // members: an empty list
        QApplication::processEvents();
        const auto started = Clock::now();
        view.OnUpdate(nullptr, IDS_QUAKE_EUROPE, nullptr);
        const auto filled = Clock::now();
        QApplication::processEvents(); // the first paint
        state.SetIterationTime(Seconds(started));
        fill += std::chrono::duration<double>(filled - started).count();
        paint += Seconds(filled);
    }
    state.counters["rows"] = view.model()->rowCount();
    // The switch itself (rows, column widths) and the paint after it, ms.
    state.counters["switch_ms"] = fill * 1000.0 / double(state.iterations());
    state.counters["paint_ms"] = paint * 1000.0 / double(state.iterations());
}

void Sort(benchmark::State& state)
{
    const int count = int(state.range(0));
    ClanDocument doc;
    FillList(doc, count);
    ui::MainListView view;
    view.resize(1000, 600);
    view.show();
    view.SetDocument(&doc);
    view.OnUpdate(nullptr, IDS_QUAKE_EUROPE, nullptr);
    QApplication::processEvents();
    int column = 2;
    for (auto _ : state) {
        const auto started = Clock::now();
        view.header()->sectionClicked(column);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(started));
        column = column == 2 ? 0 : 2;
    }
}

void Search(benchmark::State& state)
{
    const int count = int(state.range(0));
    ClanDocument doc;
    FillList(doc, count);
    ui::MainListView view;
    view.resize(1000, 600);
    view.show();
    view.SetDocument(&doc);
    view.OnUpdate(nullptr, IDS_QUAKE_EUROPE, nullptr);
    QApplication::processEvents();
    ServerFilter filter;
    bool narrow = true;
    for (auto _ : state) {
        filter.search = narrow ? "number 1" : "";
        const auto started = Clock::now();
        view.Proxy().SetFilter(filter);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(started));
        narrow = !narrow;
    }
    state.counters["shown"] = view.model()->rowCount();
}

BENCHMARK(Fill)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Sort)->Arg(20000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->Arg(20000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
