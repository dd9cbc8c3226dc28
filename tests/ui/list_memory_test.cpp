// Memory of a refreshed list: refreshing the same category again and again
// replaces what the last refresh kept (answers, rows, players, rules)
// instead of adding to it. Measured as the heap in use inside the process
// (one heap for all threads, see ui_test_main.cpp), so the figure does not
// depend on the machine's speed.
#include "shell_fixture.h"

#include "refresh/refresh_runner.h"
#include "simulator.h"

#include <QPushButton>
#include <QTest>

#include <malloc.h>

// Under AddressSanitizer (g++ or clang) the heap count reads nothing useful.
#if defined(__SANITIZE_ADDRESS__)
#define TARVIK_HEAP_COUNT_MEANINGLESS
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVIK_HEAP_COUNT_MEANINGLESS
#endif
#endif

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

std::size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

class ListMemory : public ShellTest {
protected:
    bool RefreshOnce()
    {
        bool ended = false;
        const auto c = QObject::connect(&View(), &MainListView::refreshEnded, [&] { ended = true; });
        QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
        for (int waited = 0; !ended && waited < 60000; waited += 10)
            QTest::qWait(10);
        QObject::disconnect(c);
        QTest::qWait(100); // the last batch of rows
        return ended;
    }
};

} // namespace

TEST_F(ListMemory, RepeatedRefreshesOfTheSameListDoNotGrowTheHeap)
{
#if defined(TARVIK_HEAP_COUNT_MEANINGLESS)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside; the heap count means nothing here";
#endif
    constexpr int kServers = 1500;
    std::vector<sim::SimServerConfig> configs;
    for (int i = 0; i < kServers; ++i) {
        sim::SimServerConfig c;
        c.kind = i % 2 ? sim::SimKind::QuakeWorld : sim::SimKind::Quake;
        c.name = "Server " + std::to_string(i);
        c.map = "dm" + std::to_string(i % 6 + 1);
        c.maxPlayers = 16;
        for (int p = 0; p < 4; ++p) {
            sim::SimPlayer pl;
            pl.number = p;
            pl.name = "player" + std::to_string(p);
            pl.frags = p;
            pl.ping = 30;
            c.players.push_back(pl);
        }
        for (int r = 0; r < 6; ++r)
            c.rules.emplace_back("rule" + std::to_string(r), "value " + std::to_string(r));
        configs.push_back(std::move(c));
    }
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(configs, error)) << error;
    const auto ports = simulator.Ports();
    for (std::size_t i = 0; i < ports.size(); ++i)
        doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(MakeServer("stored", "127.0.0.1", std::to_string(ports[i])));
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    QTest::qWait(100);
    const std::size_t beforeFirst = HeapInUse();

    ASSERT_TRUE(RefreshOnce());
    const std::size_t afterFirst = HeapInUse();
    constexpr int kMore = 4;
    for (int k = 0; k < kMore; ++k)
        ASSERT_TRUE(RefreshOnce());
    const std::size_t afterMore = HeapInUse();

    // Every server answered, with its players, each time.
    int answered = 0;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        answered += View().Model().CellText(r, 0).rfind("Server ", 0) == 0;
    EXPECT_EQ(answered, kServers);
    EXPECT_EQ(doc->GetCategoryList(IDS_QUAKE_EUROPE).GetServer(0).m_players.size(), 4u);

    // The first refresh adds the answers (players, rules, rows). Keeping each
    // refresh's answers besides the last would add as much again every time;
    // what the heap may wander by (caches, batches in flight) is well under
    // one refresh's worth over all of them.
    const double answers = double(afterFirst) - double(beforeFirst);
    const double growth = double(afterMore) - double(afterFirst);
    EXPECT_GT(answers, 0.0);
    EXPECT_LT(growth, answers) << "heap before the first refresh " << beforeFirst << " bytes, after it " << afterFirst
                               << ", after " << kMore << " more " << afterMore;
}
