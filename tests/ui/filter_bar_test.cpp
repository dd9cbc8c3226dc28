// The filter bar over the main list: which rows a filter shows (a table of
// servers and settings), the "N of M" count and the remembered state; the
// row commands after filtering and sorting reach the server of the row the
// user sees; a refresh against simulated servers hides and shows rows as
// answers arrive, keeping the sort and the selection; the location column
// with a country database built by the test.
#include "shell_fixture.h"

#include "data/server_filter.h"
#include "mmdb_writer.h"
#include "platform/settings_store.h"
#include "query/country_lookup.h"
#include "refresh/refresh_runner.h"
#include "simulator.h"
#include "ui/app/command_wiring.h"
#include "ui/base/flag_icons.h"
#include "ui/views/detail_panes.h"
#include "ui/views/filter_bar.h"
#include "ui/views/quake_name_delegate.h"
#include "ui/views/server_filter_proxy.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <algorithm>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

ClanServer Server(const std::string& name, const std::string& ip, const std::string& port, int players, int maxPlayers,
                  int ping, const std::string& map, const std::string& mod, std::vector<std::string> playerNames = {})
{
    ClanServer s = MakeServer(name, ip, port, ping);
    s.m_nPlayers = players;
    s.m_nMaxPlayers = maxPlayers;
    s.m_strPlayers = std::to_string(players) + "/" + std::to_string(maxPlayers);
    s.m_strMap = map;
    if (!mod.empty())
        s.m_rules.push_back("*gamedir=" + mod);
    for (const std::string& n : playerNames) {
        ClanMember p;
        p.m_strName = n;
        s.m_players.push_back(p);
    }
    return s;
}

// Brown "Kiwi" (the high half) and a gold "[1]".
const std::string kBrownKiwi = "\xcb\xe9\xf7\xe9 Rail \x10\x31\x11";

class FilterBarTest : public ShellTest {
protected:
    void AddServers()
    {
        ServerList& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
        list.AddServer(Server("Slipgate Central", "192.0.2.1", "26000", 4, 16, 40, "e1m1", "", {"Knight", "[TK]Ace"}));
        list.AddServer(Server(kBrownKiwi, "192.0.2.2", "26001", 0, 8, 60, "dm6", "", {}));
        list.AddServer(Server("Full House", "192.0.2.3", "27500", 8, 8, 120, "dm6", "ktx", {"Ogre"}));
        list.AddServer(Server("TIMEOUT", "192.0.2.4", "27501", 0, 0, 9999, "", "", {}));
        list.AddServer(Server("Hexen Hall", "192.0.2.5", "26900", 2, 8, 250, "demo1", "", {"Pixel"}));
        list.AddServer(Server("QW Pub", "198.51.100.7", "27502", 3, 16, 80, "e1m2", "qw", {"\xc1\xe3\xe5"}));
        auto countries = std::make_shared<CountryLookup>();
        countries->SetFixed({{"192.0.2.1", "FI"}, {"192.0.2.2:26001", "SE"}, {"192.0.2.3", "SE"}, {"192.0.2.5", "DE"}});
        View().SetCountries(countries);
        frame->SetViewMode(IDS_QUAKE_EUROPE);
    }
    FilterBar& Bar() { return *frame->Filters(); }
    // The readable names of the rows the view shows, in view order.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        const QAbstractItemModel* shown = View().model();
        for (int r = 0; r < shown->rowCount(); ++r)
            names.push_back(Bytes(shown->index(r, kServerNameColumn).data(Qt::DisplayRole).toString()));
        return names;
    }
    int RowOfName(const std::string& name)
    {
        const auto names = Shown();
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
};

} // namespace

TEST_F(FilterBarTest, EachSettingShowsTheServersItMatches)
{
    AddServers();
    struct Case {
        const char* what;
        ServerFilter filter;
        std::vector<std::string> shown;
    };
    auto with = [](auto set) {
        ServerFilter f;
        set(f);
        return f;
    };
    const std::string kiwi = "Kiwi Rail [1]";
    const std::vector<Case> cases = {
        {"nothing set", {}, {"Slipgate Central", kiwi, "Full House", "TIMEOUT", "Hexen Hall", "QW Pub"}},
        {"search on the readable name", with([](ServerFilter& f) { f.search = "KIWI"; }), {kiwi}},
        {"search on a map", with([](ServerFilter& f) { f.search = "dm6"; }), {kiwi, "Full House"}},
        {"search on an address", with([](ServerFilter& f) { f.search = "198.51.100"; }), {"QW Pub"}},
        {"search on a player", with([](ServerFilter& f) { f.search = "ace"; }), {"Slipgate Central", "QW Pub"}},
        {"blank search",
         with([](ServerFilter& f) { f.search = "   "; }),
         {"Slipgate Central", kiwi, "Full House", "TIMEOUT", "Hexen Hall", "QW Pub"}},
        {"hide empty",
         with([](ServerFilter& f) { f.hideEmpty = true; }),
         {"Slipgate Central", "Full House", "TIMEOUT", "Hexen Hall", "QW Pub"}},
        {"hide full",
         with([](ServerFilter& f) { f.hideFull = true; }),
         {"Slipgate Central", kiwi, "TIMEOUT", "Hexen Hall", "QW Pub"}},
        {"hide no answer",
         with([](ServerFilter& f) { f.hideNoAnswer = true; }),
         {"Slipgate Central", kiwi, "Full House", "Hexen Hall", "QW Pub"}},
        {"max ping", with([](ServerFilter& f) { f.maxPing = 80; }), {"Slipgate Central", kiwi, "QW Pub"}},
        {"game QuakeWorld",
         with([](ServerFilter& f) { f.game = GAME_QUAKEWORLD; }),
         {"Full House", "TIMEOUT", "QW Pub"}},
        {"game Hexen II", with([](ServerFilter& f) { f.game = GAME_HEXEN2; }), {"Hexen Hall"}},
        {"mod", with([](ServerFilter& f) { f.mod = "KTX"; }), {"Full House"}},
        {"country", with([](ServerFilter& f) { f.country = "SE"; }), {kiwi, "Full House"}},
        {"no country", with([](ServerFilter& f) { f.country = "--"; }), {"TIMEOUT", "QW Pub"}},
        {"settings together",
         with([](ServerFilter& f) {
             f.hideEmpty = true;
             f.hideFull = true;
             f.country = "SE";
         }),
         {}},
    };
    const int all = View().Model().rowCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bar().SetFilter(c.filter);
        EXPECT_EQ(Shown(), c.shown);
        // The bar's state is what the next start shows.
        EXPECT_EQ(ServerFilter::Load(), c.filter);
        if (c.filter.Active())
            EXPECT_EQ(Bar().CountLabel()->text().toStdString(),
                      std::to_string(c.shown.size()) + " of " + std::to_string(all) + " servers shown");
        else
            EXPECT_TRUE(Bar().CountText().isEmpty());
    }
    // Nothing stored changed.
    EXPECT_EQ(doc->GetCategoryList(IDS_QUAKE_EUROPE).GetServerCount(), all);
    EXPECT_EQ(doc->GetCategoryList(IDS_QUAKE_EUROPE).GetServer(1).m_strName, kBrownKiwi);
}

TEST_F(FilterBarTest, SearchFieldFollowsTypingAndEscapeEmptiesIt)
{
    AddServers();
    frame->activateWindow();
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Bar().SearchField()->hasFocus());
    QTest::keyClicks(Bar().SearchField(), "hall");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Hexen Hall"});
    QTest::keyClick(Bar().SearchField(), Qt::Key_Escape);
    EXPECT_EQ(Bar().SearchField()->text(), "");
    EXPECT_EQ(int(Shown().size()), 6);
    // "/" puts the cursor in the field too; in the field it is a character.
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_Slash);
    ASSERT_TRUE(Bar().SearchField()->hasFocus());
    QTest::keyClicks(Bar().SearchField(), "192.0.2/");
    EXPECT_EQ(Bar().SearchField()->text(), "192.0.2/");
    // What was typed last is there at the next start, also when the window
    // closes before the bar wrote it.
    frame.reset();
    EXPECT_EQ(ServerFilter::Load().search, "192.0.2/");
}

TEST_F(FilterBarTest, BarShowsOnlyInServerViewsAndOffersWhatTheListHas)
{
    AddServers();
    EXPECT_TRUE(Bar().isVisible());
    auto* mods = Bar().findChild<QComboBox*>(QStringLiteral("filterMod"));
    auto* countries = Bar().findChild<QComboBox*>(QStringLiteral("filterCountry"));
    ASSERT_TRUE(mods && countries);
    QStringList modItems, countryItems;
    for (int i = 0; i < mods->count(); ++i)
        modItems << mods->itemText(i);
    for (int i = 0; i < countries->count(); ++i)
        countryItems << countries->itemData(i).toString();
    EXPECT_EQ(modItems, (QStringList{"Any mod", "ktx", "qw"}));
    EXPECT_EQ(countryItems, (QStringList{"", "--", "DE", "FI", "SE"}));
    // Choosing an entry filters.
    mods->setCurrentIndex(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Full House"});
    frame->SetViewMode(kMembersMode);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_TRUE(Bar().CountText().isEmpty());
    // Members are never filtered.
    doc->AddMember(MakeMember("Ace"));
    frame->SetViewMode(kMembersMode);
    EXPECT_EQ(View().model()->rowCount(), View().Model().rowCount());
}

TEST_F(FilterBarTest, CommandsReachTheServerOfTheRowShownAfterFilterAndSort)
{
    AddServers();
    ServerFilter f;
    f.hideNoAnswer = true;
    f.hideEmpty = true;
    Bar().SetFilter(f);
    // Sort by name: the first click sorts descending.
    View().header()->sectionClicked(kServerNameColumn);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"Slipgate Central", "QW Pub", "Hexen Hall", "Full House"}));

    // The third row shown is Hexen Hall, whatever its place in the records.
    View().SelectRow(2);
    ClanServer selected;
    ASSERT_TRUE(View().FirstSelectedServer(selected));
    EXPECT_EQ(selected.m_strIP, "192.0.2.5");
    // The players pane follows that row.
    InstallDetailPanes(*frame, *doc);
    View().UpdateDetailPanes();
    const CellListModel& players = frame->PlayersPane()->Model();
    ASSERT_EQ(players.rowCount(), 1);
    EXPECT_EQ(players.CellText(0, 1), "Pixel");

    View().AddSelectedToFrequent();
    ServerList& frequent = doc->GetCategoryList(ID_FREQUENT);
    ASSERT_EQ(frequent.GetServerCount(), 1);
    EXPECT_EQ(frequent.GetServer(0).m_strIP, "192.0.2.5");

    // Delete removes that server and no other, and the rows stay filtered.
    View().DeleteSelected(4);
    ServerList& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
    EXPECT_EQ(list.FindServer("192.0.2.5", "26900"), -1);
    EXPECT_EQ(list.GetServerCount(), 5);
    // (the rebuilt list is in the list's order again)
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Slipgate Central", "Full House", "QW Pub"}));

    // Keys through the proxy: the selected key is the record of the row.
    View().clearSelection();
    View().SelectRow(1);
    const int key = View().FirstSelectedKey();
    const auto* row = std::get_if<ServerRow>(View().Model().RecordOfKey(key));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ip, "192.0.2.3");
    EXPECT_EQ(View().IndexOfKey(key).row(), 1);
    // A hidden row has no index in the view and cannot be selected.
    int hidden = 0;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        if (!View().IndexOfKey(View().Model().RowKey(r)).isValid()) {
            EXPECT_FALSE(View().SelectKey(View().Model().RowKey(r)));
            ++hidden;
        }
    EXPECT_EQ(hidden, 2);
}

namespace {

sim::SimServerConfig Sim(sim::SimKind kind, const std::string& name, int players, int delayMs)
{
    sim::SimServerConfig c;
    c.kind = kind;
    c.name = name;
    c.map = "dm6";
    c.maxPlayers = 8;
    c.delayMs = delayMs;
    for (int i = 0; i < players; ++i) {
        sim::SimPlayer p;
        p.name = name + " player " + std::to_string(i);
        c.players.push_back(p);
    }
    return c;
}

} // namespace

// A refresh with "Hide empty" set: while it runs the user sorts and selects;
// the empty server's row goes as soon as its answer arrives (the silent one
// keeps the refresh going), the others stay in the order chosen, and the
// selected row stays selected.
TEST_F(FilterBarTest, RowsFollowARunningRefreshKeepingSortAndSelection)
{
    sim::Simulator simulator;
    const std::vector<sim::SimServerConfig> servers{
        Sim(sim::SimKind::Quake, "Alpha", 2, 300), Sim(sim::SimKind::Quake, "Bravo", 0, 300),
        Sim(sim::SimKind::Silent, "Charlie", 0, 0), Sim(sim::SimKind::Quake, "Delta", 1, 300)};
    std::string error;
    ASSERT_TRUE(simulator.Start(servers, error)) << error;
    const auto ports = simulator.Ports();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ClanServer s;
        s.m_strName = "stored " + std::to_string(i);
        s.m_strAddress = "server" + std::to_string(i) + ".example";
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(ports[i]);
        doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(s);
    }
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    ServerFilter f;
    f.hideEmpty = true;
    Bar().SetFilter(f);
    // Never asked: nothing says they are empty.
    ASSERT_EQ(View().model()->rowCount(), 4);

    bool removedWhileRunning = false;
    QObject::connect(&View().Proxy(), &QAbstractItemModel::rowsRemoved, &View(),
                     [&] { removedWhileRunning = removedWhileRunning || View().Runner().Running(); });
    QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
    ASSERT_TRUE(View().Runner().Running());
    // Sort by host name (descending) and select the silent server's row.
    View().header()->sectionClicked(kServerAddrColumn);
    auto addresses = [this] {
        std::vector<std::string> shown;
        for (int r = 0; r < View().model()->rowCount(); ++r)
            shown.push_back(Bytes(View().model()->index(r, kServerAddrColumn).data().toString()));
        return shown;
    };
    ASSERT_EQ(addresses(),
              (std::vector<std::string>{"server3.example", "server2.example", "server1.example", "server0.example"}));
    View().SelectRow(1);
    const int silentKey = View().FirstSelectedKey();

    for (int waited = 0; waited < 30000 && (View().Runner().Running() || Pad().RefreshChecked()); waited += 20)
        QTest::qWait(20);
    ASSERT_FALSE(View().Runner().Running());
    QTest::qWait(100); // the last rows follow the job's end

    EXPECT_TRUE(removedWhileRunning);
    EXPECT_EQ(addresses(), (std::vector<std::string>{"server3.example", "server2.example", "server0.example"}));
    EXPECT_EQ(View().SelectedKeys(), std::vector<int>{silentKey});
    EXPECT_EQ(Bar().CountText(), "3 of 4 servers shown");
    EXPECT_EQ(Bytes(View().model()->index(1, kServerNameColumn).data().toString()), "TIMEOUT");
    // The hidden row is still there, answered.
    bool bravo = false;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        bravo = bravo || View().Model().CellText(r, kServerNameColumn) == "Bravo";
    EXPECT_TRUE(bravo);
    // Clearing the bar shows it again.
    Bar().Clear();
    EXPECT_EQ(View().model()->rowCount(), 4);
    simulator.Stop();
}

namespace {

class LocationColumnTest : public FilterBarTest {
protected:
    void AddPublicServers()
    {
        ServerList& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
        ClanServer stockholm = MakeServer("Stockholm box", "81.1.2.3", "26000");
        ClanServer helsinki = MakeServer("Helsinki box", "5.6.7.8", "26000");
        helsinki.m_strLocation = "Helsinki";
        ClanServer lan = MakeServer("LAN box", "10.0.0.5", "26000");
        ClanServer unknown = MakeServer("Nowhere box", "203.0.114.9", "26000");
        for (const ClanServer* s : {&stockholm, &helsinki, &lan, &unknown})
            list.AddServer(*s);
    }
    std::string WriteDatabase()
    {
        const std::string path = settings.Path("countries.mmdb");
        const auto file = BuildCountryMmdb({{Ip("81.0.0.0"), 8, "SE", "Sweden"}, {Ip("5.0.0.0"), 8, "FI", "Finland"}});
        EXPECT_TRUE(WriteBinaryFile(path, file.bytes));
        return path;
    }
    QModelIndex Cell(const std::string& name, int column)
    {
        const int row = RowOfName(name);
        return row < 0 ? QModelIndex() : View().model()->index(row, column);
    }
};

} // namespace

TEST_F(LocationColumnTest, EmptyLocationsShowTheCountryOfTheAddress)
{
    AddPublicServers();
    SettingsStore::WriteString(kCountryDatabaseSection, kCountryDatabaseEntry, WriteDatabase());
    std::shared_ptr<CountryLookup> lookup = CountryLookup::FromSettings();
    ASSERT_TRUE(lookup->DatabaseOn());
    QSignalSpy notices(&View(), &MainListView::notice);
    View().SetCountries(lookup);
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    EXPECT_EQ(notices.count(), 0);

    struct Case {
        const char* name;
        const char* text;
        const char* tip;
        bool flag;
    };
    const bool flags = FlagIcons::Shared().Available();
    for (const Case& c :
         {Case{"Stockholm box", "SE", "Sweden", true}, Case{"Helsinki box", "Helsinki", "Finland", true},
          Case{"LAN box", "", "", false}, Case{"Nowhere box", "", "", false}}) {
        SCOPED_TRACE(c.name);
        const QModelIndex cell = Cell(c.name, kLocationColumn);
        ASSERT_TRUE(cell.isValid());
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString().toStdString(), c.text);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), *c.tip ? c.tip : c.text);
        EXPECT_EQ(!cell.data(Qt::DecorationRole).value<QIcon>().isNull(), c.flag && flags);
    }
    // Sortable (the first click sorts descending) and filterable.
    View().header()->sectionClicked(kLocationColumn);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Stockholm box", "Helsinki box", "LAN box", "Nowhere box"}));
    ServerFilter f;
    f.country = "fi";
    Bar().SetFilter(f);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Helsinki box"});
    f.country = "--";
    Bar().SetFilter(f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"LAN box", "Nowhere box"}));
}

TEST_F(LocationColumnTest, MissingOrDamagedDatabaseSaysSoOnceAndShowsNoCountries)
{
    AddPublicServers();
    std::string good = WriteDatabase();
    std::string damaged = settings.Path("damaged.mmdb");
    ASSERT_TRUE(WriteBinaryFile(damaged, std::string(300, '\x5a')));
    for (const std::string& path : {settings.Path("missing.mmdb"), damaged}) {
        SCOPED_TRACE(path);
        SettingsStore::WriteString(kCountryDatabaseSection, kCountryDatabaseEntry, path);
        frame->SetIdleMessage({});
        QSignalSpy notices(&View(), &MainListView::notice);
        View().SetCountries(CountryLookup::FromSettings());
        frame->SetViewMode(IDS_QUAKE_EUROPE);
        View().RebuildList();
        ASSERT_EQ(notices.count(), 1);
        EXPECT_TRUE(frame->statusBar()->currentMessage().contains(QString::fromStdString(path)))
            << frame->statusBar()->currentMessage().toStdString();
        EXPECT_EQ(Cell("Stockholm box", kLocationColumn).data().toString(), "");
        EXPECT_EQ(Cell("Helsinki box", kLocationColumn).data().toString(), "Helsinki");
        EXPECT_TRUE(Cell("Helsinki box", kLocationColumn).data(Qt::DecorationRole).isNull());
    }
    (void)good;
}

// Names in the game's character set: shown readable, stored bytes for the
// colour delegate, sorted by the readable text; the stored bytes unchanged.
TEST_F(FilterBarTest, GameNamesAreReadableAndSortByTheirReadableText)
{
    ServerList& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
    // Brown "Zeta" sorts after plain "Alpha" by its readable text, though
    // its bytes are above every plain byte.
    list.AddServer(Server("\xda\xe5\xf4\xe1", "192.0.2.1", "26000", 1, 8, 40, "\xe4\xed\x36", ""));
    list.AddServer(Server("Alpha", "192.0.2.2", "26000", 1, 8, 40, "e1m1", ""));
    list.AddServer(Server("Beta", "192.0.2.3", "26000", 1, 8, 40, "e1m1", ""));
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    View().header()->sectionClicked(kServerNameColumn); // descending
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Zeta", "Beta", "Alpha"}));
    const QModelIndex zeta = View().model()->index(0, kServerNameColumn);
    EXPECT_EQ(zeta.data(QuakeNameDelegate::QuakeBytesRole).toByteArray(), QByteArray("\xda\xe5\xf4\xe1"));
    EXPECT_EQ(View().model()->index(0, kMapColumn).data().toString(), "dm6");
    EXPECT_TRUE(View().model()->index(0, kPingColumn).data(QuakeNameDelegate::QuakeBytesRole).isNull());
    EXPECT_NE(dynamic_cast<QuakeNameDelegate*>(View().itemDelegateForColumn(kServerNameColumn)), nullptr);
    EXPECT_EQ(list.GetServer(0).m_strName, "\xda\xe5\xf4\xe1");

    // The players pane: names readable, bytes for the delegate, and a click
    // on the name header sorts a brown "Abe" before a plain "Zed".
    ClanServer withPlayers = Server("Pub", "192.0.2.9", "26000", 2, 8, 40, "e1m1", "", {"Zed", "\xc1\xe2\xe5"});
    list.AddServer(withPlayers);
    InstallDetailPanes(*frame, *doc);
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    View().SelectKey(View().Model().RowKey(View().Model().rowCount() - 1));
    View().UpdateDetailPanes();
    RecordListView& players = *frame->PlayersPane();
    players.header()->sectionClicked(1);
    ASSERT_EQ(players.model()->rowCount(), 2);
    EXPECT_EQ(players.model()->index(0, 1).data().toString(), "Abe");
    EXPECT_EQ(players.model()->index(0, 1).data(QuakeNameDelegate::QuakeBytesRole).toByteArray(),
              QByteArray("\xc1\xe2\xe5"));
    EXPECT_EQ(players.model()->index(1, 1).data().toString(), "Zed");
    EXPECT_NE(dynamic_cast<QuakeNameDelegate*>(players.itemDelegateForColumn(1)), nullptr);
}

// "Update Selected" after filtering and sorting asks the server of the row
// the user selected, and no other; its answer takes the row out of a search
// it no longer matches.
TEST_F(FilterBarTest, UpdateSelectedAsksTheSelectedShownServerOnly)
{
    sim::Simulator simulator;
    const std::vector<sim::SimServerConfig> servers{
        Sim(sim::SimKind::Quake, "Alpha", 2, 50), Sim(sim::SimKind::Quake, "Bravo", 1, 50),
        Sim(sim::SimKind::Quake, "Charlie", 3, 50), Sim(sim::SimKind::Quake, "Delta", 3, 50)};
    std::string error;
    ASSERT_TRUE(simulator.Start(servers, error)) << error;
    const auto ports = simulator.Ports();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ClanServer s;
        s.m_strName = (i == 3 ? "hidden " : "stored ") + std::to_string(i);
        s.m_strAddress = "server" + std::to_string(i) + ".example";
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(ports[i]);
        doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(s);
    }
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    ServerFilter f;
    f.search = "stored ";
    Bar().SetFilter(f);
    // Sorted by host name, descending: server2, server1, server0 shown.
    View().header()->sectionClicked(kServerAddrColumn);
    ASSERT_EQ(View().model()->rowCount(), 3);
    View().SelectRow(1);
    ASSERT_EQ(Bytes(View().model()->index(1, kServerAddrColumn).data().toString()), "server1.example");
    View().Run(ID_UPDATE_SELECTED);
    for (int waited = 0; waited < 15000 && View().Runner().Running(); waited += 20)
        QTest::qWait(20);
    QTest::qWait(100);

    std::vector<std::string> names;
    for (int r = 0; r < View().Model().rowCount(); ++r)
        names.push_back(View().Model().CellText(r, kServerNameColumn));
    EXPECT_EQ(names, (std::vector<std::string>{"hidden 3", "stored 2", "Bravo", "stored 0"}));
    EXPECT_EQ(View().model()->rowCount(), 2);
    ServerList& list = doc->GetCategoryList(IDS_QUAKE_EUROPE);
    EXPECT_EQ(list.GetServer(1).m_strName, "Bravo");
    EXPECT_EQ(list.GetServer(0).m_strName, "stored 0");
    EXPECT_EQ(list.GetServer(2).m_strName, "stored 2");
    EXPECT_EQ(list.GetServer(3).m_strName, "hidden 3");
    simulator.Stop();
}
