// The main list's rows are records with keys: sorting compares typed
// values, row writes are batched and land by key, and a refresh addresses
// its rows by key through a sort and a Delete, asks exactly the selected
// servers, and ends once, after its last row.
#include "shell_fixture.h"

#include "refresh/refresh_runner.h"
#include "simulator.h"
#include "ui/views/record_list_model.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <set>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// Ping comes before port here, the reverse of MakeServer. All rows share one IP, so they differ
// only in what the caller passes.
ServerRow Row(const std::string& name, int ping, const std::string& port, const std::string& players = "3/16")
{
    ClanServer s = MakeServer(name, "10.0.0.1", port, ping);
    // Only the text changes; the numeric counts stay at MakeServer's 3 and 16, so the text alone
    // tells the rows' player figures apart.
    s.m_strPlayers = players;
    return ServerRow::Of(s, 2);
}

// Reads the names from the top row down, so the result is the current sort order and can be
// compared with an expected list.
std::vector<std::string> Names(const RecordListModel& model)
{
    std::vector<std::string> names;
    for (int r = 0; r < model.rowCount(); ++r)
        names.push_back(model.CellText(r, kServerNameColumn));
    return names;
}

class RecordList : public testing::Test {
protected:
    void SetUp() override
    {
        // Keys 10 to 13 never equal a row number from 0 to 3, so mixing up the two shows at once.
        // Pings and ports are chosen so that text order would be wrong: as text, port 26000 comes
        // before 5 and 900, by value it comes after both.
        std::vector<RecordListModel::Entry> entries{{10, Row("nine", 9, "27500", "10/16")},
                                                    {11, Row("ten", 10, "26000", "2/16")},
                                                    {12, Row("two s", 2000, "900", "")},
                                                    {13, Row("silent", 9999, "5")}};
        model.Reset(ListColumns::Servers, std::move(entries));
    }
    RecordListModel model;
};

TEST_F(RecordList, SortsByTypedValuesAndKeepsKeysWithTheirRows)
{
    // Cases run in turn on one model, each starting from the order the last one left. In the
    // players case "silent" carries 3/16, which by value would place it between 10 and 2, yet its
    // ping of 9999 sends it to the end.
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> names;
    } cases[] = {
        {kPingColumn, true, {"nine", "ten", "two s", "silent"}},
        {kPortColumn, true, {"silent", "two s", "ten", "nine"}},
        // Rows without map and players (ping 9000 and above) go last when
        // descending.
        {kPlayersColumn, false, {"nine", "ten", "two s", "silent"}},
        {kServerNameColumn, true, {"nine", "silent", "ten", "two s"}},
    };
    for (const auto& c : cases) {
        model.Sort(c.column, c.ascending);
        EXPECT_EQ(Names(model), c.names) << c.column;
        // Fetches each record twice, once through its current row and once straight by key. The
        // four names differ, so a key left behind by the sort gives two different names.
        for (int key = 10; key <= 13; ++key)
            EXPECT_EQ(std::get<ServerRow>(*model.RecordAt(model.RowOfKey(key))).name,
                      std::get<ServerRow>(*model.RecordOfKey(key)).name);
    }
    EXPECT_EQ(model.CellText(model.RowOfKey(12), kPingColumn), "2000ms");
    // The record does have a map, e1m1 from MakeServer; it is the ping of 9999 that leaves the
    // cell empty.
    EXPECT_FALSE(model.HasCell(model.RowOfKey(13), kMapColumn));
    EXPECT_EQ(model.RowOfKey(99), -1);
}

TEST_F(RecordList, QueuedWritesLandByKeyInOneSignalPerRunOfRows)
{
    model.Sort(kServerNameColumn, true); // nine, silent, ten, two s
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Keys 13, 10 and 12 sit in rows 1, 0 and 3 after the sort. They are queued out of row order
    // on purpose: the signals must still come out as rows 0 to 1, then row 3.
    model.QueueServerRow(13, Row("answered", 40, "5"));
    model.QueueServerRow(10, Row("nine again", 9, "27500"));
    model.QueueServerRow(12, Row("two again", 20, "900"));
    model.QueueServerRow(77, Row("gone", 1, "1")); // no row has it: dropped
    // No events have run since the writes were queued, so the model must still show the old names
    // and have signalled nothing.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.CellText(model.RowOfKey(13), 0), "silent");
    // The flush comes by itself within a frame or two.
    for (int i = 0; i < 50 && model.HasPending(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(model.HasPending());
    EXPECT_EQ(model.CellText(model.RowOfKey(13), 0), "answered");
    EXPECT_EQ(model.CellText(model.RowOfKey(10), 0), "nine again");
    // Still four rows: the write for key 77 must not add one.
    EXPECT_EQ(model.rowCount(), 4);
    // Rows 0 and 1 are neighbours, row 3 stands alone.
    ASSERT_EQ(changed.count(), 2);
    // The first two arguments of dataChanged are the top left and bottom right index, so together
    // they give the run of rows.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 3);
}

TEST_F(RecordList, AProxyBetweenModelAndViewSeesKeysAndTypedSortValues)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Without this the proxy would sort by the display text, where 9 ranks above 2000.
    proxy.setSortRole(RecordListModel::SortRole);
    proxy.sort(kPingColumn, Qt::DescendingOrder);
    EXPECT_EQ(proxy.index(0, 0).data(RecordListModel::KeyRole).toInt(), 13);
    EXPECT_EQ(proxy.index(1, 0).data(RecordListModel::KeyRole).toInt(), 12); // 2000 > 10 by value
    proxy.setFilterKeyColumn(kServerNameColumn);
    // The filter matches anywhere in the name: "ten", "two s" and "silent" contain a t, "nine"
    // does not, which leaves three.
    proxy.setFilterFixedString(QStringLiteral("t"));
    EXPECT_EQ(proxy.rowCount(), 3);
}

// ---- the window ----

// A server is keyed by its address, so its key outlives a rebuild; an
// address listed twice gives each entry a key of its own.
TEST_F(ShellTest, ServerKeysFollowTheAddressThroughARebuild)
{
    auto& list = doc->GetCategoryList(IDS_QW_CTF);
    list.AddServer(MakeServer("one", "10.0.0.1", "27500"));
    // The twins share IP and port, but their m_strAddress differs because MakeServer derives it
    // from the name. The clash under test is therefore the one of IP and port.
    list.AddServer(MakeServer("twin a", "10.0.0.2", "27500"));
    list.AddServer(MakeServer("twin b", "10.0.0.2", "27500"));
    list.AddServer(MakeServer("four", "10.0.0.4", "27500"));
    frame->SetViewMode(IDS_QW_CTF);
    std::map<std::string, int> keys;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        keys[View().Model().CellText(r, kServerNameColumn)] = View().Model().RowKey(r);
    // Four different names prove that every row was recorded before the keys are compared.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_NE(keys["twin a"], keys["twin b"]);
    View().SelectRow(0);
    View().DeleteSelected(4); // "one" goes; the list is rebuilt
    ASSERT_EQ(View().Model().rowCount(), 3);
    // Rows move up after the delete, so each old key is looked up by name and not by row number.
    for (int r = 0; r < View().Model().rowCount(); ++r)
        EXPECT_EQ(View().Model().RowKey(r), keys[View().Model().CellText(r, kServerNameColumn)]);
}

sim::SimServerConfig Sim(const std::string& name, int delayMs)
{
    sim::SimServerConfig c;
    c.kind = sim::SimKind::Quake;
    c.name = name;
    c.map = "dm4";
    c.maxPlayers = 8;
    c.delayMs = delayMs;
    sim::SimPlayer p;
    p.name = "Bob";
    c.players = {p}; // picture 2: every answer rewrites its row
    return c;
}

// One index ties everything together: server i of the simulator listens on ports[i], is stored as
// "stored i" and answers as "Live i". Tests identify a row by its port, which neither a sort nor
// an answer changes.
class WindowKeys : public ShellTest {
protected:
    void StartServers(const std::vector<int>& delays)
    {
        std::vector<sim::SimServerConfig> servers;
        for (std::size_t i = 0; i < delays.size(); ++i)
            servers.push_back(Sim("Live " + std::to_string(i), delays[i]));
        std::string error;
        // ASSERT_TRUE needs a void function, and a failure leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(simulator.Start(servers, error)) << error;
        // The configurations name no ports, so they can be read only after the start.
        ports = simulator.Ports();
        for (std::size_t i = 0; i < ports.size(); ++i) {
            ClanServer s;
            // Differs from the simulator's "Live" name, so a row's name tells whether its answer
            // has been written.
            s.m_strName = "stored " + std::to_string(i);
            s.m_strAddress = "server" + std::to_string(i) + ".example";
            s.m_strIP = "127.0.0.1";
            s.m_strPort = std::to_string(ports[i]);
            doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(s);
        }
        frame->SetViewMode(IDS_QUAKE_EUROPE);
    }
    // Polls in steps of 20 ms and returns as soon as the signal has come, or false after about ms.
    // The spy must exist before the refresh starts, or an early end is missed.
    bool WaitForEnd(QSignalSpy& ended, int ms)
    {
        for (int waited = 0; waited < ms && ended.count() == 0; waited += 20)
            QTest::qWait(20);
        return ended.count() > 0;
    }
    // Server index of each row, by the port its record shows.
    std::map<std::string, std::string> NamesByPort()
    {
        // The value is the name cell. Rows with the same port would fall together into one entry,
        // so the map's size also counts distinct servers.
        std::map<std::string, std::string> out;
        for (int r = 0; r < View().Model().rowCount(); ++r)
            out[View().Model().CellText(r, kPortColumn)] = View().Model().CellText(r, kServerNameColumn);
        return out;
    }
    std::set<std::size_t> AskedServers()
    {
        // A set, so a server asked more than once still counts once.
        std::set<std::size_t> out;
        for (const auto& r : simulator.Requests())
            out.insert(r.server);
        return out;
    }
    // Emits the header's signal directly, which runs the connected sort without a mouse event.
    void ClickHeader(int column) { View().header()->sectionClicked(column); }

    sim::Simulator simulator;
    std::vector<std::uint16_t> ports;
};

TEST_F(WindowKeys, RowsKeepTheirAnswersThroughASortAndADeleteDuringARefresh)
{
    // Only the 20 ms server answers before the wait of 120 ms is over; the other four are still
    // due when the rows are sorted and deleted.
    StartServers({20, 300, 350, 400, 450});
    QSignalSpy ended(&View(), &MainListView::refreshEnded);
    View().RefreshAll();
    QTest::qWait(120); // the quick server has answered, the others not yet
    ClickHeader(kPortColumn);
    // Delete the server listed second, wherever the sort put its row.
    int row = -1;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        if (View().Model().CellText(r, kPortColumn) == std::to_string(ports[1]))
            row = r;
    ASSERT_GE(row, 0);
    // Clears what was selected before, so that the delete takes this one row.
    View().clearSelection();
    View().SelectRow(row);
    View().DeleteSelected(4);
    ClickHeader(kServerNameColumn);
    ASSERT_TRUE(WaitForEnd(ended, 15000));
    // Leaves time for a second end signal, which the count below would catch.
    QTest::qWait(50);

    EXPECT_EQ(ended.count(), 1);
    const auto names = NamesByPort();
    EXPECT_EQ(names.size(), 4u);
    // Server 1 was deleted with its answer outstanding; that answer must not bring the row back.
    EXPECT_EQ(names.count(std::to_string(ports[1])), 0u);
    for (std::size_t i : {0u, 2u, 3u, 4u})
        EXPECT_EQ(names.at(std::to_string(ports[i])), "Live " + std::to_string(i)) << i;
}

TEST_F(WindowKeys, ASelectionRefreshAsksExactlyTheSelectedServersAfterASort)
{
    StartServers({0, 0, 0, 0, 0});
    ClickHeader(kPortColumn); // descending by port: the last server first
    std::set<std::size_t> chosen;
    // Two rows that are not neighbours, translated to server indexes through their ports, so the
    // expectation does not depend on how the sort arranged them.
    for (int r : {0, 2}) {
        View().SelectRow(r);
        const std::string port = View().Model().CellText(r, kPortColumn);
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (std::to_string(ports[i]) == port)
                chosen.insert(i);
    }
    ASSERT_EQ(chosen.size(), 2u);
    QSignalSpy ended(&View(), &MainListView::refreshEnded);
    View().RefreshSelected();
    ASSERT_TRUE(WaitForEnd(ended, 10000));
    // Comparing whole sets catches both a server left out and one asked without being selected.
    EXPECT_EQ(AskedServers(), chosen);
    // The answered rows were deselected.
    EXPECT_TRUE(View().SelectedRows().empty());
}

TEST_F(WindowKeys, TheEndComesOnceAfterTheLastRowAlsoWhenStopped)
{
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        // StartServers appends to the category, so the second round would otherwise show the first
        // round's servers as well.
        simulator.Stop();
        doc->GetCategoryList(IDS_QUAKE_EUROPE).RemoveAllServers();
        StartServers({20, 60, 600, 700});
        QSignalSpy ended(&View(), &MainListView::refreshEnded);
        std::vector<std::string> namesAtEnd;
        // Runs inside the signal and so captures the names at that very moment. A second end would
        // append the names again and break the comparison below.
        const auto atEnd = QObject::connect(&View(), &MainListView::refreshEnded, &View(), [&] {
            for (int r = 0; r < View().Model().rowCount(); ++r)
                namesAtEnd.push_back(View().Model().CellText(r, kServerNameColumn));
        });
        View().RefreshAll();
        if (stop) {
            QTest::qWait(300);
            View().StopRefresh();
        }
        ASSERT_TRUE(WaitForEnd(ended, 15000));
        QTest::qWait(200);
        EXPECT_EQ(ended.count(), 1);
        // Every row written before the end shows at the end; nothing comes
        // after it.
        std::vector<std::string> namesNow;
        for (int r = 0; r < View().Model().rowCount(); ++r)
            namesNow.push_back(View().Model().CellText(r, kServerNameColumn));
        EXPECT_EQ(namesAtEnd, namesNow);
        const int live = int(std::count_if(namesNow.begin(), namesNow.end(),
                                           [](const std::string& n) { return n.rfind("Live", 0) == 0; }));
        // Stopped at 300 ms, only the servers with delays of 20 and 60 ms have answered; those
        // with 600 and 700 ms keep their stored names. Run to the end, all four are live.
        EXPECT_EQ(live, stop ? 2 : 4);
        // The lambda holds a reference to this round's namesAtEnd, while the view lives on into
        // the next round, so the connection must go first.
        QObject::disconnect(atEnd);
    }
}

} // namespace
