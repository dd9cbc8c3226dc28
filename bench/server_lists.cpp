// Server-list file load and save with 100,000 servers, and duplicate removal
// on 100,000 servers of which 10% repeat an earlier one.

#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/settings_store.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Everything follows from the index, so equal indexes give equal records and each run works on the
// same data.
ClanServer MakeServer(int i)
{
    ClanServer s;
    s.m_strName = "Server number " + std::to_string(i) + " - deathmatch all day";
    s.m_strAddress = "quake" + std::to_string(i) + ".example.org";
    // The index fills the last three numbers: 99999 gives 10.1.134.159. Addresses differ for all
    // indexes below 2^24, while the ports repeat every 2,000.
    s.m_strIP =
        "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255);
    s.m_strPort = std::to_string(26000 + i % 2000);
    s.m_strMap = "e1m" + std::to_string(i % 8);
    s.m_strPlayers = std::to_string(i % 16) + "/16";
    s.m_strLocation = "Europe";
    return s;
}

// 100,000 servers spread over the lists of the file as a fetch leaves them.
void Fill(ClanDocument& doc, int count)
{
    // Servers are dealt to the lists in turn, so 100,000 of them put 20,000 in each.
    const int ids[] = {IDS_QUAKE_SERVERS, IDS_QWORLD_SERVERS, IDS_HEXEN2_SERVERS, IDS_QW_DEATHMATCH, IDS_QUAKE_EUROPE};
    for (int i = 0; i < count; ++i)
        doc.GetCategoryList(ids[i % 5]).AddServer(MakeServer(i));
}

// Points the settings store at a file in a scratch folder. The destructor body runs before dir is
// destroyed, so the second UseFile call comes while the folder still exists.
struct TempStore {
    QTemporaryDir dir;
    TempStore() { SettingsStore::UseFile(dir.filePath("settings.ini").toStdString()); }
    ~TempStore() { SettingsStore::UseFile(""); }
};

void BM_SaveServerListFile(benchmark::State& state)
{
    // Declared before the document so that it is destroyed after it: the folder outlives the
    // document that uses it.
    TempStore store;
    ClanDocument doc;
    doc.m_strQuakeDir = store.dir.path().toStdString();
    Fill(doc, int(state.range(0)));
    for (auto _ : state)
        doc.SaveServerListFile();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveServerListFile)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadServerListFile(benchmark::State& state)
{
    TempStore store;
    {
        // Writes the file once, untimed; the block ends this document's life before the timed
        // loads into a separate one.
        ClanDocument writer;
        writer.m_strQuakeDir = store.dir.path().toStdString();
        Fill(writer, int(state.range(0)));
        writer.SaveServerListFile();
    }
    ClanDocument doc;
    // Each pass loads into the same document, so whatever a load does with the lists of the pass
    // before is part of the time.
    for (auto _ : state)
        doc.LoadServerListFile();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadServerListFile)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RemoveDuplicateServers(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<ClanServer> servers;
    for (int i = 0; i < n; ++i)
        servers.push_back(MakeServer(i % 10 == 9 ? i / 2 : i)); // every tenth repeats an earlier one
    for (auto _ : state) {
        state.PauseTiming();
        // Duplicate removal changes the list in place, so each pass needs a new one, filled while
        // the clock is stopped.
        auto list = std::make_unique<ServerList>();
        for (const auto& s : servers)
            list->AddServer(s);
        state.ResumeTiming();
        list->RemoveDuplicateServers();
        benchmark::DoNotOptimize(list->GetServerCount());
        state.PauseTiming();
        list.reset(); // freeing the records is not part of the measurement
        state.ResumeTiming();
    }
    // Counts the servers put in, not those removed.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveDuplicateServers)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindServersNamed(benchmark::State& state)
{
    ClanDocument doc;
    Fill(doc, int(state.range(0)));
    // The text occurs in the names whose index begins with 1: 1 + 10 + 100 + 1,000 + 10,000 =
    // 11,111 of 100,000.
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.FindServersNamed("number 1"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindServersNamed)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
