// The main frame: tree, tabs and view modes, column sets, the context menu,
// Delete, enabling and routing of commands, progress from worker threads,
// closing.
#include "shell_fixture.h"

#include "ui/base/command_ids.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <thread>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// Drives the main frame through the ShellTest fixture: a test changes the document or works a
// control, then reads the tree, the tabs, the list or the command states. Tree and tab choices set
// the list's view mode, and that mode decides columns, rows and context menu. Changing a server
// list does not by itself refresh the tree, and command states are recomputed by hand before many
// checks, so the order of the steps matters. TreeTexts flattens the tree depth first and puts "- "
// before rows below the top level, so one flat list can show the nesting.
std::vector<std::string> TreeTexts(const QStandardItemModel& model, const QModelIndex& parent = {})
{
    std::vector<std::string> texts;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        texts.push_back((parent.isValid() ? "- " : "") + index.data().toString().toStdString());
        for (const auto& child : TreeTexts(model, index))
            texts.push_back(child);
    }
    return texts;
}

} // namespace

TEST_F(ShellTest, TreeShowsEveryCategoryWithItsCount)
{
    for (int i = 0; i < 12; ++i)
        doc->GetCategoryList(IDS_QW_LIMBO).AddServer(MakeServer("qw", "10.0.0." + std::to_string(i), "27500"));
    doc->GetCategoryList(IDS_QUAKE_AUSTRALIA).AddServer(MakeServer("oz", "10.0.1.1", "26000"));
    // The servers were put straight into the lists, which does not tell the tree; without the
    // rebuild the counts would be out of date.
    frame->Tree()->Rebuild();
    // Headings with categories below them and the "Coming Soon" rows carry no count. The two
    // spaces before Australia's count belong to the expected text.
    const std::vector<std::string> expected{"Buddies [0]",
                                            "Frequent Servers [0]",
                                            "Hexen II Servers",
                                            "- Limbo [0]",
                                            "- Death Match [0]",
                                            "- Capture the Flag [0]",
                                            "Quake II Servers",
                                            "- Coming Soon",
                                            "Half Life",
                                            "- Coming Soon",
                                            "QWorld Servers",
                                            "- Limbo [12]",
                                            "- Death Match [0]",
                                            "- Capture the Flag [0]",
                                            "- Team Fortress [0]",
                                            "- Other Mod [0]",
                                            "Quake Servers",
                                            "- Capture the Flag [0]",
                                            "- North/South America [0]",
                                            "- Europe/Asia Servers [0]",
                                            "- Australia Servers  [1]",
                                            "PainKeep Mod [0]"};
    EXPECT_EQ(TreeTexts(*frame->Tree()->ItemModel()), expected);
    auto* tree = frame->Tree();
    EXPECT_TRUE(tree->isExpanded(tree->IndexOfMode(IDS_QWORLD_SERVERS)));
    EXPECT_FALSE(tree->isExpanded(tree->IndexOfMode(IDS_QUAKE2_SERVERS)));
}

TEST_F(ShellTest, TreeRebuildsOnlyForUpdatesWithAHintObject)
{
    doc->GetCategoryList(IDS_PAINKEEP).AddServer(MakeServer("pk", "10.0.0.1", "26000"));
    // The list already holds one server here, yet the tree keeps showing 0: an update whose last
    // argument is null passes it by. The same update with an object rebuilds it.
    doc->UpdateAllViews(nullptr, IDS_PAINKEEP, nullptr);
    EXPECT_EQ(frame->Tree()->IndexOfMode(IDS_PAINKEEP).data().toString(), "PainKeep Mod [0]");
    doc->UpdateAllViews(nullptr, IDS_PAINKEEP, doc.get());
    EXPECT_EQ(frame->Tree()->IndexOfMode(IDS_PAINKEEP).data().toString(), "PainKeep Mod [1]");
}

TEST_F(ShellTest, TreeChoiceSetsTheModeAndTheTab)
{
    auto* tree = frame->Tree();
    // None of the cases expects tab 1, so the tab seen after the first choice must have been set
    // by the tree.
    Pad().SetTabSilently(1);
    struct Case {
        int item;
        int mode;
        int tab;
    };
    // Frequent servers: tab 2; any category: tab 4; "Half Life" (value 0)
    // shows the members and leaves the tab alone.
    for (const Case c : {Case{IDS_QW_LIMBO, IDS_QW_LIMBO, 4}, Case{2, 2, 2}, Case{0, 0, 2}}) {
        // The cases share one frame and run in order. The last one expects tab 2 only because the
        // case before it switched there; moved to the front it would find tab 1.
        tree->setCurrentIndex(tree->IndexOfMode(c.item));
        EXPECT_EQ(View().ViewMode(), c.mode) << c.item;
        EXPECT_EQ(Pad().CurrentTab(), c.tab) << c.item;
    }
}

TEST_F(ShellTest, TabChoiceBroadcastsTheTabAsViewMode)
{
    // The tab's index is used as the view mode unchanged, so tab 1 gives mode 1.
    Pad().Tabs()->setCurrentIndex(1);
    EXPECT_EQ(View().ViewMode(), 1);
    Pad().Tabs()->setCurrentIndex(3);
    EXPECT_EQ(View().ViewMode(), 3);
}

TEST_F(ShellTest, EachModeHasItsColumns)
{
    struct Case {
        int mode;
        std::vector<std::string> headers;
    };
    // The trailing spaces are part of the headers: a column takes its width from its header text,
    // so trimming them would narrow the columns.
    const std::vector<std::string> server{"Server Name             ",
                                          "Server Addr             ",
                                          "Ping    ",
                                          "IP Addr                 ",
                                          "Port      ",
                                          "Location  ",
                                          "Map  ",
                                          "Players"};
    const std::vector<Case> cases{
        {0, {"Quake NIC   ", "Rank                              ", "Spotted on following servers                 "}},
        {1, {"Num    ", "Enemy Clan", "Enemy Frag", "Home Frag", "Result", "Game Type", "Level  ", "Setting"}},
        {3, {"Web Name                    ", "HTTP Link                                                   "}},
        {2, server},
        {4, server},
        {IDS_QUAKE_EUROPE, server},
    };
    // All modes run on the same view, so each pass also shows that the columns of the mode before
    // it were removed.
    for (const auto& c : cases) {
        frame->SetViewMode(c.mode);
        EXPECT_EQ(Headers(), c.headers) << c.mode;
        for (int col = 0; col < int(c.headers.size()); ++col)
            EXPECT_EQ(View().columnWidth(col), View().HeaderWidth(c.headers[std::size_t(col)])) << c.mode;
    }
    // Trailing spaces count: "Map  " is wider than "Map".
    EXPECT_GT(View().HeaderWidth("Map  "), View().HeaderWidth("Map"));
    // The width is that of the text in the view's own font plus 15 pixels: a text 24 pixels wide
    // gives a column of 39.
    EXPECT_EQ(View().HeaderWidth("Map"), View().fontMetrics().horizontalAdvance("Map") + 15);
}

TEST_F(ShellTest, RowsShowTheRecordsWithTheirPictures)
{
    // One war for each outcome: 30 to 10, 5 to 5, and 9 enemy frags against a home count left at
    // its default.
    ClanWar won, tie, lost;
    won.m_strEnemy = "A";
    won.m_nHomeFrags = 30;
    won.m_nEnemyFrags = 10;
    tie.m_nHomeFrags = tie.m_nEnemyFrags = 5;
    lost.m_nEnemyFrags = 9;
    for (const auto& w : {won, tie, lost})
        doc->AddWar(w);
    frame->SetViewMode(1);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"10", "5", "9"}));
    // The picture follows from comparing the two frag counts: 2 when home is ahead, 3 when they
    // are equal, 1 when the enemy is ahead.
    EXPECT_EQ(View().Model().RowPicture(0), 2);
    EXPECT_EQ(View().Model().RowPicture(1), 3);
    EXPECT_EQ(View().Model().RowPicture(2), 1);

    // A member playing on two servers: both hosts, each "[ host ] ", and
    // picture 6; the servers end up in the search results.
    ClanServer a = MakeServer("alpha", "10.0.0.1", "27500");
    ClanServer b = MakeServer("beta", "10.0.0.2", "27500");
    for (ClanServer* s : {&a, &b}) {
        ClanMember p;
        // The member is added below as " Grim ", so the match has to ignore case and outer spaces
        // and accept the name inside a longer player name.
        p.m_strName = "xxGRIMxx";
        s->m_players.push_back(p);
    }
    doc->GetCategoryList(IDS_QW_LIMBO).AddServer(a);
    doc->GetCategoryList(IDS_QW_DEATHMATCH).AddServer(b);
    doc->AddMember(MakeMember(" Grim "));
    doc->AddMember(MakeMember("nobody"));
    frame->SetViewMode(0);
    EXPECT_EQ(View().Model().CellText(0, 2), "[ alpha.example ] [ beta.example ] ");
    EXPECT_EQ(View().Model().RowPicture(0), 6);
    EXPECT_EQ(View().Model().RowPicture(1), 5);
    EXPECT_EQ(doc->GetCategoryList(ID_SEARCH_RESULTS).GetServerCount(), 0); // the last member found none

    // A server that was never answered has no map and players.
    ClanServer silent = MakeServer("silent", "10.0.0.9", "26000", 9999);
    doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(silent);
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    // The ping of 9999 is still shown as a number. Columns 6 and 7 are Map and Players, and for
    // this server the cells are missing altogether, not merely empty.
    EXPECT_EQ(View().Model().CellText(0, 2), "9999ms");
    EXPECT_FALSE(View().Model().HasCell(0, 6));
    EXPECT_FALSE(View().Model().HasCell(0, 7));
}

TEST_F(ShellTest, ContextMenuDependsOnTheMode)
{
    // The mode is set first because the menu is built for the current one. The menu has no parent,
    // so the unique_ptr is its only owner and deletes it after the texts are copied. Separators
    // are written as "-" to make the grouping comparable.
    auto texts = [this](int mode) {
        frame->SetViewMode(mode);
        std::unique_ptr<QMenu> menu(View().BuildContextMenu(nullptr));
        std::vector<std::string> items;
        for (QAction* a : menu->actions())
            items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return items;
    };
    const std::vector<std::string> category{"Refresh View", "-", "Add to Frequent Server List",
                                            "Del Selected", "-", "Update Selected",
                                            "Launch Game",  "-", "Property"};
    // The frequent list differs from a category in two ways: it offers "Add Item" in place of
    // adding to the frequent list, and its separators fall elsewhere.
    const std::vector<std::string> frequent{"Refresh View",    "-",           "Add Item", "Del Selected", "-",
                                            "Update Selected", "Launch Game", "-",        "Property"};
    // Members, wars and links are not servers, so the entries for updating and launching are
    // absent.
    const std::vector<std::string> records{"Refresh View", "-", "Add Item", "Del Selected", "-", "Property"};
    EXPECT_EQ(texts(IDS_QW_LIMBO), category);
    EXPECT_EQ(texts(4), category);
    EXPECT_EQ(texts(2), frequent);
    for (int mode : {0, 1, 3})
        EXPECT_EQ(texts(mode), records) << mode;
}

TEST_F(ShellTest, DeleteRemovesTheSelectedRowsOfEachTabWithoutAQuestion)
{
    for (const char* n : {"a", "b", "c", "d"})
        doc->AddMember(MakeMember(n));
    for (int i = 0; i < 3; ++i)
        doc->AddWar(ClanWar());
    ClanLink link;
    link.m_strUrl = "http://one";
    doc->AddLink(link);
    link.m_strUrl = "http://two";
    doc->AddLink(link);
    // The last number of the address equals the row, 0 to 3, so the server that survives the
    // deletion can be told by its address.
    for (int i = 0; i < 4; ++i)
        doc->GetCategoryList(IDS_QW_CTF).AddServer(MakeServer("s", "10.0.0." + std::to_string(i), "27500"));

    struct Case {
        int mode;
        int tab;
        std::vector<int> rows;
        // A function rather than a number, because the count has to be read after the key press
        // and not when the table is built.
        std::function<int()> left;
    };
    // The rows have gaps on purpose, as each deletion shifts the rows behind it. Deleting 0, 2 and
    // 3 of a, b, c, d in rising order without allowing for that would take a, then d, then
    // nothing, and leave two members; the right result is b alone.
    const std::vector<Case> cases{
        {0, 0, {0, 2, 3}, [&] { return doc->GetMemberCount(); }},
        {1, 1, {1}, [&] { return doc->GetWarCount(); }},
        {3, 3, {0}, [&] { return doc->GetLinkCount(); }},
        {IDS_QW_CTF, 4, {0, 1, 3}, [&] { return doc->GetCategoryList(IDS_QW_CTF).GetServerCount(); }},
    };
    // Rows there before less rows selected: 4 - 3, 3 - 1, 2 - 1 and 4 - 3.
    const std::vector<int> expectedLeft{1, 2, 1, 1};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The tab goes first because choosing it sets a view mode of its own. The next call then
        // moves from there to the mode under test, which for the category differs from the tab's
        // index.
        Pad().Tabs()->setCurrentIndex(c.tab == 4 ? 4 : c.tab);
        frame->SetViewMode(c.mode);
        // Adding the records may have set the flag already; clearing it in each pass ties the
        // check below to this deletion.
        doc->SetModifiedFlag(false);
        View().clearSelection();
        for (int r : c.rows)
            View().SelectRow(r);
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_Delete);
        EXPECT_EQ(c.left(), expectedLeft[i]) << c.mode;
        EXPECT_EQ(View().Model().rowCount(), expectedLeft[i]) << c.mode;
        EXPECT_TRUE(doc->IsModified()) << c.mode;
    }
    EXPECT_EQ(doc->GetMember(0).m_strName, "b");
    EXPECT_EQ(doc->GetCategoryList(IDS_QW_CTF).GetServer(0).m_strIP, "10.0.0.2");
    EXPECT_TRUE(scoped.ui.messages.empty());
    // Nothing selected: nothing happens.
    View().clearSelection();
    frame->RunCommand(ID_EDIT_DEL);
    EXPECT_EQ(doc->GetCategoryList(IDS_QW_CTF).GetServerCount(), 1);
}

TEST_F(ShellTest, GoAndGenerateHtmlFollowTheirRules)
{
    // A command without a handler is greyed whatever the state, so each one under test gets an
    // empty handler; only the enabling is looked at here.
    frame->SetCommandHandler(ID_GENERATE_HTML, [] {});
    for (int id : {ID_GET_QUAKE_LIST, ID_GET_QUAKEWORLD_LIST, ID_GET_HEXEN2_LIST})
        frame->SetCommandHandler(id, [] {});
    QPushButton* go = Pad().Button(IDC_GO);
    struct Case {
        int game;
        bool enabled;
    };
    // With no game chosen, index -1, Go stays enabled just as for games 0 to 2; from 3 on it is
    // greyed.
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false},
                         Case{5, false}}) {
        Pad().GameChooser()->setCurrentIndex(c.game);
        frame->UpdateCommandStates();
        EXPECT_EQ(go->isEnabled(), c.enabled) << c.game;
    }
    Pad().GameChooser()->setCurrentIndex(0);
    // Game 0 would allow the download, so the running fetch alone must be what greys both the
    // button and the menu command.
    doc->m_bFetching = 1;
    frame->UpdateCommandStates();
    EXPECT_FALSE(go->isEnabled());
    EXPECT_FALSE(frame->Action(ID_GET_QUAKE_LIST)->isEnabled());
    doc->m_bFetching = 0;
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_GET_QUAKE_LIST)->isEnabled());

    for (int tab = 0; tab < 5; ++tab) {
        Pad().Tabs()->setCurrentIndex(tab);
        frame->UpdateCommandStates();
        // The pages of members, wars and links allow it; the two server pages, 2 and 4, do not.
        EXPECT_EQ(frame->Action(ID_GENERATE_HTML)->isEnabled(), tab == 0 || tab == 1 || tab == 3) << tab;
    }
}

TEST_F(ShellTest, GoRunsTheChosenGamesDownload)
{
    std::vector<int> ran;
    // The id is copied into the handler because the loop variable is gone when the handler runs;
    // the vector outlives the clicks and is taken by reference.
    for (int id : {ID_GET_QUAKE_LIST, ID_GET_QUAKEWORLD_LIST, ID_GET_HEXEN2_LIST})
        frame->SetCommandHandler(id, [&ran, id] { ran.push_back(id); });
    for (int game : {0, 1, 2}) {
        Pad().GameChooser()->setCurrentIndex(game);
        // A disabled button ignores a mouse click, so the states must be up to date for the chosen
        // game before Go is pressed.
        frame->UpdateCommandStates();
        QTest::mouseClick(Pad().Button(IDC_GO), Qt::LeftButton);
    }
    EXPECT_EQ(ran, (std::vector<int>{ID_GET_QUAKE_LIST, ID_GET_QUAKEWORLD_LIST, ID_GET_HEXEN2_LIST}));
}

TEST_F(ShellTest, ViewCommandsAreGreyedWhileAnotherPaneIsActive)
{
    frame->SetActivePane(frame->MainList());
    EXPECT_TRUE(frame->Action(ID_SELECT_ALL)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_REFRESH_ALL)->isEnabled());
    frame->Tree()->setFocus();
    QApplication::processEvents();
    // The pane is also set by hand, so the result does not depend on whether the test window
    // received the focus change.
    frame->SetActivePane(frame->Tree());
    EXPECT_FALSE(frame->Action(ID_SELECT_ALL)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_REFRESH_ALL)->isEnabled());
    // Frame commands stay; Undo has no handler and is always greyed.
    EXPECT_TRUE(frame->Action(ID_EDIT_DEL)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    // A greyed command does nothing even when its key is pressed.
    for (const char* n : {"a", "b"})
        doc->AddMember(MakeMember(n));
    // Changing the mode does not make the list the active pane. The tree still is, so the first
    // ID_SELECT_ALL selects none of the two rows and the second, after the switch, selects both.
    frame->SetViewMode(0);
    frame->RunCommand(ID_SELECT_ALL);
    EXPECT_EQ(View().SelectedRows().size(), 0u);
    frame->SetActivePane(frame->MainList());
    frame->RunCommand(ID_SELECT_ALL);
    EXPECT_EQ(View().SelectedRows().size(), 2u);
}

TEST_F(ShellTest, ProgressFromWorkerThreadsRunsInOrderOnTheGuiThread)
{
    std::atomic<bool> done{false};
    // Written by the worker and read here only after the join, so it needs no lock. The done flag
    // is polled while the worker still runs and therefore has to be atomic.
    std::vector<std::string> seen;
    std::thread worker([&] {
        // Each call on the link returns only once the GUI thread has carried it out. That is why
        // the status text can be read right after the second ShowStatus and must be "two".
        MainFrameLink* link = MainFrame();
        link->SetStepCount(3);
        link->ShowStatus("one");
        link->ShowStatus("two");
        seen.push_back(frame->Pad()->StatusText().toStdString()); // already applied: the call waited
        link->SetProgressPos(3);
        done = true;
    });
    // The event loop has to run before the join: the worker waits for the GUI thread, and joining
    // at once would leave the two waiting for each other. The loop waits for about 5 seconds at
    // most, 500 times 10 ms.
    for (int i = 0; i < 500 && !done; ++i)
        QTest::qWait(10);
    worker.join();
    EXPECT_EQ(seen, std::vector<std::string>{"two"});
    EXPECT_EQ(Pad().ProgressMax(), 3);
    EXPECT_EQ(Pad().ProgressPos(), 3);
    // Clearing empties the text and puts the position back to 0, here called from the GUI thread
    // itself.
    MainFrame()->ClearStatus();
    EXPECT_EQ(Pad().StatusText(), "");
    EXPECT_EQ(Pad().ProgressPos(), 0);
}

TEST_F(ShellTest, RefreshToggleRebuildsRecordModesAndSwitchesItselfOff)
{
    doc->AddMember(MakeMember("a"));
    frame->SetViewMode(0);
    // Added after the mode was set, so the row count of 2 below shows that the toggle read the
    // records again.
    doc->AddMember(MakeMember("b"));
    QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
    EXPECT_FALSE(Pad().RefreshChecked());
    EXPECT_EQ(View().Model().rowCount(), 2);
    // In a server mode the toggle starts a refresh; EndRefresh turns it off.
    int started = 0;
    View().SetRefreshStarter([&](bool) { ++started; });
    frame->SetViewMode(IDS_QW_LIMBO);
    QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(Pad().RefreshChecked());
    EXPECT_TRUE(View().RefreshRunning());
    frame->EndRefresh();
    EXPECT_FALSE(Pad().RefreshChecked());
    EXPECT_FALSE(View().RefreshRunning());
}

TEST_F(ShellTest, InitialGeometryFollowsTheScreenWidth)
{
    // Below a width of 1000 the window fills the area. From 1000 on it takes three quarters and is
    // centred: 750 of 1000 leaves 250, half of it, 125, on the left; 600 of 800 leaves 100 above.
    EXPECT_EQ(MainWindow::InitialGeometry(999, 700), QRect(0, 0, 999, 700));
    const QRect r = MainWindow::InitialGeometry(1000, 800);
    EXPECT_EQ(r.size(), QSize(750, 600));
    EXPECT_EQ(r.topLeft(), QPoint(125, 100));
}

TEST_F(ShellTest, ClosingAsksAboutChangesAndSavesTheServerLists)
{
    doc->GetCategoryList(IDS_QW_LIMBO).AddServer(MakeServer("qw", "10.0.0.1", "27500"));
    doc->SetModifiedFlag(true);
    // The answers are scripted, so no real box opens. Cancel must stop the closing and leave the
    // main window in place, which is what allows a second close in the same test.
    scoped.ui.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(scoped.ui.MessageTexts().back(), "Save changes to Untitled?");
    EXPECT_TRUE(MainWindow::MainWindowExists());
    scoped.ui.messageAnswers = {IDNO};
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(MainWindow::MainWindowExists());
    // The answer was No, so the document itself is not saved, yet the server lists are written:
    // they do not depend on that answer.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(settings.Path("tkservers.dat"))));
}

TEST_F(ShellTest, SaveAndReopenThroughTheRecentFileList)
{
    doc->AddMember(MakeMember("keeper"));
    const std::string path = settings.Path("clan.cla");
    // Saved through the document and not by a frame command, so the path is put on the recent list
    // by hand in the next step.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    frame->AddRecentFile(QString::fromStdString(path));
    frame->NewDocument();
    // The same document object is emptied and later filled again. The count of 0 in between shows
    // that the member found afterwards came from the file.
    EXPECT_EQ(doc->GetMemberCount(), 0);
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path)));
    EXPECT_EQ(doc->GetMemberCount(), 1);
    EXPECT_EQ(frame->windowTitle(), "clan.cla - Tarvik");
    EXPECT_EQ(frame->RecentFiles().front().toStdString(), path);
    // The newest path is already in the settings under File1 while the frame is still open.
    EXPECT_EQ(SettingsStore::GetString("Recent File List", "File1"), path);
}
