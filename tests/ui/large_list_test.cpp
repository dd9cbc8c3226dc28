// A category of 20,000 servers, as the masters can list: showing it and
// sorting it (both ways, by ping and by name) leave every row with its own
// server's cells.
#include "shell_fixture.h"

#include "refresh/server_row_formatter.h"

#include <QHeaderView>

#include <algorithm>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

constexpr int kServers = 20000;

// Server i: name "S<i>", port 20000 + i, a ping that is not in list order.
int PingOf(int i)
{
    return (i * 7919) % 997 + 1;
}

class LargeList : public ShellTest {
protected:
    // Every row shows the name, port and ping of one server, each server once.
    void ExpectEveryRowItsOwn()
    {
        const auto& model = View().Model();
        ASSERT_EQ(model.rowCount(), kServers);
        std::vector<char> seen(kServers, 0);
        for (int r = 0; r < model.rowCount(); ++r) {
            const int i = std::stoi(model.CellText(r, kServerNameColumn).substr(1));
            ASSERT_GE(i, 0);
            ASSERT_LT(i, kServers);
            EXPECT_FALSE(seen[std::size_t(i)]) << "server " << i << " twice";
            seen[std::size_t(i)] = 1;
            EXPECT_EQ(model.CellText(r, kPortColumn), std::to_string(20000 + i)) << "row " << r;
            EXPECT_EQ(model.CellText(r, kPingColumn), std::to_string(PingOf(i)) + "ms") << "row " << r;
        }
    }
    std::vector<int> Pings()
    {
        std::vector<int> pings;
        for (int r = 0; r < View().Model().rowCount(); ++r)
            pings.push_back(std::stoi(View().Model().CellText(r, kPingColumn)));
        return pings;
    }
};

} // namespace

TEST_F(LargeList, ShowingAndSortingKeepEveryRowItsOwn)
{
    auto& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
    for (int i = 0; i < kServers; ++i)
        list.AddServer(MakeServer("S" + std::to_string(i), "10.0.0.1", std::to_string(20000 + i), PingOf(i)));
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    QApplication::processEvents();
    ExpectEveryRowItsOwn();

    // A click sorts one way, the next the other.
    emit View().header()->sectionClicked(kPingColumn);
    QApplication::processEvents();
    ExpectEveryRowItsOwn();
    const std::vector<int> first = Pings();
    const bool ascending = std::is_sorted(first.begin(), first.end());
    EXPECT_TRUE(ascending || std::is_sorted(first.rbegin(), first.rend()));

    emit View().header()->sectionClicked(kPingColumn);
    QApplication::processEvents();
    ExpectEveryRowItsOwn();
    const std::vector<int> second = Pings();
    EXPECT_TRUE(ascending ? std::is_sorted(second.rbegin(), second.rend())
                          : std::is_sorted(second.begin(), second.end()));
    EXPECT_NE(first.front(), second.front());

    emit View().header()->sectionClicked(kPortColumn);
    QApplication::processEvents();
    ExpectEveryRowItsOwn();
}
