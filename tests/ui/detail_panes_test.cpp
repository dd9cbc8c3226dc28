// The players and rules panes, and the hunter.
#include "data/categories.h"
#include "data/clan_document.h"
#include "recording_user_interface.h"
#include "ui/dialogs/hunter_dialog.h"
#include "ui/views/detail_panes.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// The arguments follow the pane's column order, except that ping and time are plain numbers (time
// in seconds) and the colours are palette numbers.
ClanMember Player(int number, const std::string& name, int frags, int ping, int time, int top, int bottom)
{
    ClanMember m;
    m.m_nNumber = number;
    m.m_strName = name;
    m.m_nFrags = frags;
    m.m_nPing = ping;
    m.m_nTime = time;
    m.m_nTopColor = top;
    m.m_nBottomColor = bottom;
    return m;
}

// Each player covers different cases: a usable ping of 120 against 0 and 5000, which show as
// dashes, and times above and below an hour, where 59 s is cut down to 0m. The frags are out of
// list order, so sorting by them moves rows.
ClanServer Shown()
{
    ClanServer s;
    s.m_strName = "Slipgate";
    s.m_players = {Player(0, "Ace", 12, 120, 3725, 4, 14), Player(1, "Bob", 30, 0, 59, 13, 0),
                   Player(2, "Carl", -2, 5000, 7260, 0, 4)};
    s.m_rules = {"deathmatch=1", "timelimit=20", "fraglimit=50"};
    return s;
}

// Reads the cells in the model's current row order, so a sort shows up in the result.
std::vector<std::string> Column(const RecordListView& pane, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < pane.Model().rowCount(); ++r)
        texts.push_back(pane.Model().CellText(r, column));
    return texts;
}

// The texts are taken untrimmed, so trailing spaces in a header count in comparisons.
std::vector<std::string> Headers(const RecordListView& pane)
{
    std::vector<std::string> texts;
    for (int c = 0; c < pane.Model().columnCount(); ++c)
        texts.push_back(pane.Model().HeaderText(c));
    return texts;
}

// Both panes with one shared server source. The source keeps a pointer to this object, so the
// object must stay where it was built.
struct Panes {
    PlayersPane players;
    RulesPane rules;
    bool selected = true;
    Panes()
    {
        // Builds a new server on each call, so reordering rows in a pane cannot change what the
        // next fill receives. Without a selection it leaves the server untouched and returns
        // false.
        auto source = [this](ClanServer& s) {
            if (selected)
                s = Shown();
            return selected;
        };
        players.SetServerSource(source);
        rules.SetServerSource(source);
    }
    // Stands in for the document's update call, with the view mode as the only information passed.
    void Update(int mode)
    {
        players.OnUpdate(nullptr, mode, nullptr);
        rules.OnUpdate(nullptr, mode, nullptr);
    }
};

TEST(DetailPanes, PlayerRowsAndRuleRows)
{
    Panes p;
    p.Update(IDS_QWORLD_SERVERS);
    EXPECT_EQ(Headers(p.players),
              (std::vector<std::string>{"Num", "Player Name   ", "Frags ", "Ping     ", "PlayTime   ", "Shirt     ",
                                        "Pants     "}));
    EXPECT_EQ(Column(p.players, 0), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Column(p.players, 1), (std::vector<std::string>{"Ace", "Bob", "Carl"}));
    EXPECT_EQ(Column(p.players, 2), (std::vector<std::string>{"12", "30", "-2"}));
    // No ping (a Quake player) and an unusable one show "---".
    EXPECT_EQ(Column(p.players, 3), (std::vector<std::string>{"120ms", "---", "---"}));
    // Play time without seconds: 3725 s is one hour and two minutes.
    EXPECT_EQ(Column(p.players, 4), (std::vector<std::string>{" 1h 2m", "    0m", " 2h 1m"}));
    // Shirt numbers 4, 13, 0 and pants numbers 14, 0, 4 show that 13 and 14 share the name Blue,
    // while 4 is Red and 0 is White in either column.
    EXPECT_EQ(Column(p.players, 5), (std::vector<std::string>{"Red", "Blue", "White"}));
    EXPECT_EQ(Column(p.players, 6), (std::vector<std::string>{"Blue", "White", "Red"}));

    EXPECT_EQ(Headers(p.rules), std::vector<std::string>{RulesPane::kHeader});
    // The column is as wide as its header needs, whatever the length of the rules.
    EXPECT_EQ(p.rules.columnWidth(0), p.rules.HeaderWidth(RulesPane::kHeader));
    EXPECT_EQ(Column(p.rules, 0), (std::vector<std::string>{"deathmatch=1", "timelimit=20", "fraglimit=50"}));
    EXPECT_EQ(p.players.palette().color(QPalette::Base), QColor(215, 200, 250));
    EXPECT_EQ(p.rules.palette().color(QPalette::Base), QColor(215, 200, 250));
}

TEST(DetailPanes, HeaderClickSortsPlayersOnlyAndLastsUntilTheNextFill)
{
    Panes p;
    p.Update(IDS_QUAKE_SERVERS);
    // The signal is emitted directly, so no window has to be shown or clicked. Frags 30, 12, -2
    // put Bob before Ace and Carl.
    emit p.players.header()->sectionClicked(2); // Frags: most first
    EXPECT_EQ(Column(p.players, 1), (std::vector<std::string>{"Bob", "Ace", "Carl"}));
    emit p.players.header()->sectionClicked(4); // PlayTime
    EXPECT_EQ(Column(p.players, 1), (std::vector<std::string>{"Bob", "Ace", "Carl"}));
    // The order is that of the names. By colour number it would be 0, 4, 13, which is White, Red,
    // Blue.
    emit p.players.header()->sectionClicked(5); // Shirt colour names
    EXPECT_EQ(Column(p.players, 5), (std::vector<std::string>{"Blue", "Red", "White"}));
    emit p.players.header()->sectionClicked(0); // Num
    EXPECT_EQ(Column(p.players, 1), (std::vector<std::string>{"Ace", "Bob", "Carl"}));
    // Sorts by frags again so that the fill has an order to undo; the fill does not reapply the
    // last sort.
    emit p.players.header()->sectionClicked(2);
    p.players.Fill(); // a fresh copy in list order
    EXPECT_EQ(Column(p.players, 1), (std::vector<std::string>{"Ace", "Bob", "Carl"}));

    // A sort by text would put fraglimit before timelimit, so the unchanged order shows that the
    // click did nothing.
    emit p.rules.header()->sectionClicked(0); // rules stay as the server sent them
    EXPECT_EQ(Column(p.rules, 0), (std::vector<std::string>{"deathmatch=1", "timelimit=20", "fraglimit=50"}));
}

TEST(DetailPanes, EmptyOutsideServerModesAndWithoutASelectedServer)
{
    Panes p;
    // Each round fills the panes first, so the empty result comes from clearing them and not from
    // their never having been filled.
    for (int mode : {0, 1, 3}) {
        p.Update(IDS_QUAKE_SERVERS);
        ASSERT_EQ(p.players.Model().rowCount(), 3);
        p.Update(mode);
        EXPECT_EQ(p.players.Model().columnCount(), 0) << mode;
        EXPECT_EQ(p.players.Model().rowCount(), 0) << mode;
        EXPECT_EQ(p.rules.Model().columnCount(), 0) << mode;
        EXPECT_EQ(p.rules.Model().rowCount(), 0) << mode;
    }
    for (int mode : {2, 4, int(IDS_PAINKEEP)}) {
        p.Update(mode);
        EXPECT_EQ(p.players.Model().rowCount(), 3) << mode;
    }
    // Unlike a mode without servers, which removes the columns too, a missing selection keeps all
    // 7 player columns and the one rules column.
    p.selected = false; // no row selected: the columns only
    p.Update(IDS_QUAKE_SERVERS);
    EXPECT_EQ(p.players.Model().columnCount(), 7);
    EXPECT_EQ(p.players.Model().rowCount(), 0);
    EXPECT_EQ(p.rules.Model().columnCount(), 1);
    EXPECT_EQ(p.rules.Model().rowCount(), 0);
}

// ---- the hunter ----

class Hunter : public ::testing::Test {
protected:
    // The two servers sit in different categories, so a search has to look beyond a single list.
    // The letter b occurs only in the second server, which makes a one-letter search find exactly
    // one.
    void SetUp() override
    {
        ClanServer pk;
        pk.m_strName = "PainKeep Arena";
        pk.m_strAddress = "pk.example";
        pk.m_strIP = "10.0.0.1";
        pk.m_players = {Player(0, "[TK]Ace", 1, 0, 0, 0, 0)};
        doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(pk);
        ClanServer b;
        b.m_strName = "b";
        b.m_strAddress = "b.example";
        b.m_strIP = "10.0.0.2";
        doc.GetCategoryList(IDS_QW_LIMBO).AddServer(b);
    }
    ClanDocument doc;
    ScopedUserInterface ui;
    int shown = 0;
    // Counts the calls that would show the results, so a test can tell a single call from none or
    // several.
    std::function<void()> show = [this] { ++shown; };
};

TEST_F(Hunter, MessagesAndSearches)
{
    // A row gives the two dialog texts, the expected return value and the exact messages. Case is
    // ignored in both texts, a part of the name is enough, and an empty text ends the search
    // without a message.
    struct Case {
        const char* find;
        const char* match;
        int found;
        std::vector<std::string> messages;
    } cases[] = {
        {"PLAYER", "ace", 1, {}},
        {"player", "ACE", 1, {}},
        {"SERVER", "painkeep", 1, {}},
        {"SERVER", "b", 1, {"Master, Please be more specific."}}, // searched anyway
        {"SERVER", "nothing here", 0, {"Master, I could not find anything you wanted"}},
        {"CLAN", "ace", 0, {"Master, I can only understand SERVER and PLAYER."}},
        {"", "ace", 0, {}},
        {"PLAYER", "", 0, {}},
    };
    for (const auto& c : cases) {
        ui.ui.messages.clear();
        shown = 0;
        doc.GetCategoryList(ID_SEARCH_RESULTS).RemoveAllServers();
        // A blank server plays the leftover of an earlier search. After a hit the count must equal
        // the number found, so 1 and not 2, which proves that the old results were removed first.
        doc.GetCategoryList(ID_SEARCH_RESULTS).AddServer(ClanServer());
        EXPECT_EQ(RunHunterSearch(doc, c.find, c.match, show), c.found) << c.find << " " << c.match;
        EXPECT_EQ(ui.ui.MessageTexts(), c.messages) << c.find << " " << c.match;
        EXPECT_EQ(shown, c.found > 0 ? 1 : 0);
        if (c.found > 0) {
            EXPECT_EQ(doc.GetCategoryList(ID_SEARCH_RESULTS).GetServerCount(), c.found);
        }
        // An unknown kind is refused before the results are cleared, so the leftover server is
        // still there.
        if (std::string(c.find) == "CLAN") { // nothing searched
            EXPECT_EQ(doc.GetCategoryList(ID_SEARCH_RESULTS).GetServerCount(), 1);
        }
    }
}

TEST_F(Hunter, DialogStartsOnServerAndTypesCapitals)
{
    HunterDialog dialog;
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Tarvik's Hunter");
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Find"));
    EXPECT_TRUE(labels.contains("Match String"));
    EXPECT_TRUE(labels.contains("Example: painkeep"));

    QComboBox* find = dialog.FindBox();
    // The order of the entries matters: the command test below picks PLAYER by index 0, while the
    // dialog starts on index 1.
    ASSERT_EQ(find->count(), 2);
    EXPECT_EQ(find->itemText(0), "PLAYER");
    EXPECT_EQ(find->itemText(1), "SERVER");
    EXPECT_EQ(dialog.FindText(), "SERVER");
    EXPECT_EQ(dialog.MatchText(), "");
    // The box can be edited, so a kind may be typed as well as chosen, and lower-case letters come
    // out as capitals.
    find->lineEdit()->clear();
    QTest::keyClicks(find->lineEdit(), "player");
    EXPECT_EQ(dialog.FindText(), "PLAYER");
}

TEST_F(Hunter, CommandRunsTheDialogThenTheSearch)
{
    // The command blocks in the modal dialog, so the input is queued beforehand and runs once the
    // dialog's event loop turns.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<HunterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->FindBox()->setCurrentIndex(0); // PLAYER
        QTest::keyClicks(dialog->MatchEdit(), "ace");
        dialog->accept();
    });
    // The one hit is the player [TK]Ace from the set-up, matched by ace.
    EXPECT_EQ(HunterSearch(nullptr, doc, show), 1);
    EXPECT_EQ(shown, 1);

    // Closing the dialog counts as cancelling: the result is 0, and the count of shown results
    // stays at 1 from the first run.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); }); // cancelled
    EXPECT_EQ(HunterSearch(nullptr, doc, show), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui.ui.messages.empty());
}

} // namespace
