// The record dialogs: Add by tab (tab 4 without a dialog, war numbering,
// Cancel still marking the document), Property by view mode with the row to
// rewrite, capitals, whole numbers, the two lookups and "Launch Web".

#include "ui/dialogs/record_dialogs.h"

#include "data/categories.h"
#include "dialog_test_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

using test::ScopedThreadSafeUserInterface;
using test::WhenModalOpens;

// A wrong name is reported but not fatal, and the null pointer goes back to the caller. The search
// covers all descendants, so it works for a whole dialog as well as for a single page.
QLineEdit* Edit(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}
QComboBox* Combo(QWidget* w, const char* name)
{
    auto* c = w->findChild<QComboBox*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// Clicks the real button instead of calling accept(), so the dialog's own checks run and may keep
// it open.
void PressOk(QDialog* d)
{
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}
void PressCancel(QDialog* d)
{
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

// Three wars numbered 1, 2 and 5.
void AddWars(ClanDocument& doc)
{
    for (int i = 1; i <= 5; ++i) {
        ClanWar war;
        // The texts are derived from the number, so a test can recognise the war it got: war 5 has
        // level "e1m5" and "fraglimit 50".
        war.m_strEnemy = "Enemy" + std::to_string(i);
        war.m_strLevel = "e1m" + std::to_string(i);
        war.m_strSetting = "fraglimit " + std::to_string(10 * i);
        doc.AddWar(war);
    }
    // RemoveWar takes a war's number, not its place. The others keep their numbers, so war 5 ends
    // up at index 2.
    doc.RemoveWar(3);
    doc.RemoveWar(4);
}

class RecordDialogs : public ::testing::Test {
protected:
    ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
};

TEST_F(RecordDialogs, AddShowsTheTabsKindOfRecordAndStoresItOnOk)
{
    doc.m_strClanName = "Vuzu";
    AddWars(doc);
    QString title, caption, clanShown;
    // The handler has to be set up before the call that opens the dialog, because that call does
    // not return until the dialog is closed.
    WhenModalOpens([&](QDialog* d) {
        // Copied into locals, as the dialog is no longer there to ask when the checks run.
        title = d->windowTitle();
        caption = d->findChild<QTabWidget*>()->tabText(0);
        clanShown = Edit(d, "clan")->text();
        Edit(d, "enemyClan")->setText("Rivals");
        Edit(d, "homeFrags")->setText("7");
        Edit(d, "enemyFrags")->setText("3");
        // Sent as key presses so that the field treats it as user input; the lower case "ctf" is
        // stored as "CTF".
        QLineEdit* type = Combo(d, "gameType")->lineEdit();
        type->clear();
        QTest::keyClicks(type, "ctf");
        PressOk(d);
    });
    const AddOutcome out = AddRecordForTab(doc, 1, std::nullopt, nullptr);
    EXPECT_TRUE(out.added);
    EXPECT_TRUE(out.rebuildList);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(title, "Clan War Record");
    EXPECT_EQ(caption, "Property Page");
    EXPECT_EQ(clanShown, "Vuzu");
    // Three wars from AddWars plus the new one, which is at index 3.
    ASSERT_EQ(doc.GetWarCount(), 4);
    const ClanWar war = doc.GetWar(3);
    // Taking the count plus one would give 4 here, a number that was already used and removed.
    EXPECT_EQ(war.m_nNumber, 6); // one above the last number
    EXPECT_EQ(war.m_strEnemy, "Rivals");
    EXPECT_EQ(war.m_nHomeFrags, 7);
    EXPECT_EQ(war.m_nEnemyFrags, 3);
    EXPECT_EQ(war.m_strGameType, "CTF");

    struct Case {
        int tab;
        const char* title;
        const char* caption;
    };
    // The remaining tabs that open a dialog, each confirmed without an edit, so what gets stored
    // are the defaults of the pages.
    const Case cases[] = {{0, "Clan Member Record", "MemberPage"},
                          {2, "Server Property", "Server Address"},
                          {3, "Clan Link Bookmark", "Property Page"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        WhenModalOpens([&](QDialog* d) {
            title = d->windowTitle();
            caption = d->findChild<QTabWidget*>()->tabText(0);
            PressOk(d);
        });
        EXPECT_TRUE(AddRecordForTab(doc, c.tab, std::nullopt, nullptr).added);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(caption, c.caption);
    }
    EXPECT_EQ(doc.GetMemberCount(), 1);
    EXPECT_EQ(doc.GetMember(0).m_strName, "NewPlayer");
    // A server added on tab 2 goes into the frequent servers, the same category that tab 4 fills.
    EXPECT_EQ(doc.GetCategoryList(IDS_FREQUENT_SERVERS).GetServerCount(), 1);
    EXPECT_EQ(doc.GetLinkCount(), 1);
    EXPECT_EQ(doc.GetLink(0).m_strUrl, "http://");
}

TEST_F(RecordDialogs, CancelledAddStoresNothingButMarksTheDocumentAndRebuilds)
{
    WhenModalOpens([](QDialog* d) {
        Edit(d, "nicName")->setText("Ghost");
        PressCancel(d);
    });
    const AddOutcome out = AddRecordForTab(doc, 0, std::nullopt, nullptr);
    EXPECT_FALSE(out.added);
    // The caller has to rebuild its list even though nothing was added, so it cannot go by the
    // "added" flag alone.
    EXPECT_TRUE(out.rebuildList);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetMemberCount(), 0);
}

TEST_F(RecordDialogs, TheServerListsTabAddsTheSelectedServerWithoutADialog)
{
    ClanServer selected;
    selected.m_strIP = "10.0.0.9";
    selected.m_strPort = "27500";
    bool dialogOpened = false;
    // Watches for a dialog that must not come. The QPointer turns null if the timer is deleted
    // earlier, and the delete at the end then does nothing.
    QPointer<QTimer> watch = WhenModalOpens([&](QDialog* d) {
        dialogOpened = true;
        // Closes an unexpected dialog, so that the test fails at the check below and does not
        // hang.
        d->reject();
    });
    const AddOutcome out = AddRecordForTab(doc, 4, selected, nullptr);
    EXPECT_TRUE(out.added);
    EXPECT_FALSE(out.rebuildList);
    EXPECT_TRUE(doc.IsModified());
    ServerList& frequent = doc.GetCategoryList(IDS_FREQUENT_SERVERS);
    ASSERT_EQ(frequent.GetServerCount(), 1);
    EXPECT_EQ(frequent.GetServer(0).m_strIP, "10.0.0.9");
    // Without a selected server nothing is added.
    EXPECT_FALSE(AddRecordForTab(doc, 4, std::nullopt, nullptr).added);
    // Keeps the event loop running for a moment, so the watcher gets a chance to notice a dialog.
    QTest::qWait(100);
    EXPECT_FALSE(dialogOpened);
    // The handler refers to a local variable of this test, so the timer must not outlive it.
    delete watch;
}

TEST_F(RecordDialogs, FragCountsTakeWholeNumbersOnlyAndTheSheetStaysOpen)
{
    int refusals = 0;
    WhenModalOpens([&](QDialog* d) {
        // Trailing letters, an empty field, a fraction and a number too large for an int: each
        // press of OK must leave the sheet open, which adds one to the count.
        for (const char* bad : {"7x", "", "1.5", "99999999999"}) {
            Edit(d, "homeFrags")->setText(QString::fromLatin1(bad));
            PressOk(d);
            if (d->isVisible())
                ++refusals;
        }
        EXPECT_EQ(d->focusWidget(), Edit(d, "homeFrags"));
        // Negative counts are valid. This second round is also what finally closes the sheet and
        // lets EditWar return.
        Edit(d, "homeFrags")->setText("-2");
        Edit(d, "enemyFrags")->setText("12");
        PressOk(d);
    });
    ClanWar war;
    EXPECT_TRUE(EditWar(war, "Vuzu", nullptr));
    EXPECT_EQ(refusals, 4);
    // One message for each refused text and none for the accepted pair.
    EXPECT_EQ(ui.ui.Texts().size(), 4u);
    EXPECT_EQ(war.m_nHomeFrags, -2);
    EXPECT_EQ(war.m_nEnemyFrags, 12);
}

TEST_F(RecordDialogs, PropertyEditsTheWarWithTheSelectedNumber)
{
    AddWars(doc);
    QString level, setting;
    WhenModalOpens([&](QDialog* d) {
        level = Edit(d, "level")->text();
        setting = Edit(d, "setting")->text();
        Edit(d, "homeFrags")->setText("20");
        PressOk(d);
    });
    SelectedRow row;
    row.row = 2;
    // The number in the first cell picks the war; the row index only says where the result is to
    // be written.
    row.firstCell = "5";
    const RowRewrite out = EditRecordForMode(doc, 1, row, nullptr);
    EXPECT_EQ(level, "e1m5");
    EXPECT_EQ(setting, "fraglimit 50");
    EXPECT_TRUE(out.rewrite);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.row, 2);
    EXPECT_EQ(out.selectRow, 2);
    // The edited 20 appears in the fourth cell, after the enemy's count of 0, and 20 against 0
    // makes the result "Victory".
    EXPECT_EQ(out.cells, (std::vector<std::string>{"5", "Enemy5", "0", "20", "Victory", "", "e1m5", "fraglimit 50"}));
    EXPECT_EQ(out.picture, 2);
    // War 5 is at index 2 after the removals in AddWars.
    EXPECT_EQ(doc.GetWar(2).m_nHomeFrags, 20);

    // No selected row means war 1; a number below 1 or an unknown one does nothing.
    WhenModalOpens([](QDialog* d) { PressCancel(d); });
    const RowRewrite first = EditRecordForMode(doc, 1, SelectedRow{}, nullptr);
    // Cancel still asks for the row to be written; only "accepted" tells the two outcomes apart.
    EXPECT_TRUE(first.rewrite);
    EXPECT_FALSE(first.accepted);
    EXPECT_EQ(first.row, 0);
    row.firstCell = "0";
    EXPECT_FALSE(EditRecordForMode(doc, 1, row, nullptr).rewrite);
    // Number 4 lies between existing ones but was removed by AddWars, so there is no such war.
    row.firstCell = "4";
    EXPECT_FALSE(EditRecordForMode(doc, 1, row, nullptr).rewrite);
}

TEST_F(RecordDialogs, PropertyForMembersLinksAndServers)
{
    ClanMember a, b;
    a.m_strName = "Alpha";
    b.m_strName = "Bravo";
    b.m_strRank = "Captain";
    doc.AddMember(a);
    doc.AddMember(b);
    ClanLink link;
    link.m_strName = "Home";
    link.m_strUrl = "http://home.example";
    doc.AddLink(link);
    ClanServer server;
    server.m_strIP = "10.0.0.1";
    server.m_strPort = "26000";
    server.m_strMap = "e1m1";
    server.m_strPlayers = "3/8";
    server.m_nPing = 50;
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(server);

    // Member: the row at the member's place is rewritten; the row the user
    // had selected is selected again.
    WhenModalOpens([](QDialog* d) {
        Edit(d, "rank")->setText("General");
        PressOk(d);
    });
    SelectedRow row;
    row.row = 0; // the list may be sorted differently from the document
    // Written in lower case on purpose: the member "Bravo" is found regardless of case.
    row.firstCell = "bravo";
    RowRewrite out = EditRecordForMode(doc, 0, row, nullptr);
    // Bravo is second in the document, hence row 1, while the selection stays at the user's row 0.
    EXPECT_EQ(out.row, 1);
    EXPECT_EQ(out.selectRow, 0);
    EXPECT_EQ(out.cells, (std::vector<std::string>{"Bravo", "General", ""}));
    EXPECT_EQ(out.picture, 5);
    EXPECT_EQ(doc.GetMember(1).m_strRank, "General");

    // Link: nothing without a selected row; otherwise by its address.
    EXPECT_FALSE(EditRecordForMode(doc, 3, SelectedRow{}, nullptr).rewrite);
    WhenModalOpens([](QDialog* d) {
        Edit(d, "name")->setText("Home page");
        PressOk(d);
    });
    // The first cell still says "bravo" from the member part, so the link can only be found by its
    // address.
    row.linkUrl = "http://home.example";
    out = EditRecordForMode(doc, 3, row, nullptr);
    EXPECT_EQ(out.cells, (std::vector<std::string>{"Home page", "http://home.example"}));
    EXPECT_EQ(out.picture, 4);

    // Server: name, address, port and IP from the page; map and players empty.
    WhenModalOpens([](QDialog* d) {
        Edit(d, "serverName")->setText("Renamed");
        Edit(d, "internetAddress")->setText("q.example");
        PressOk(d);
    });
    // Address and port together identify the server, within the category that the mode names.
    row.ip = "10.0.0.1";
    row.port = "26000";
    out = EditRecordForMode(doc, IDS_QUAKE_SERVERS, row, nullptr);
    EXPECT_TRUE(out.accepted);
    // The ping of 50 is shown as "50ms", and the stored address and port come through unedited.
    EXPECT_EQ(out.cells, (std::vector<std::string>{"Renamed", "q.example", "50ms", "10.0.0.1", "26000", "", "", ""}));
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServer(0).m_strName, "Renamed");
    // With the same address but another port there is no match, and nothing is rewritten.
    row.port = "27500";
    EXPECT_FALSE(EditRecordForMode(doc, IDS_QUAKE_SERVERS, row, nullptr).rewrite);
}

TEST_F(RecordDialogs, LookupsFillTheOtherFieldWithoutBlockingThePage)
{
    ClanServer server;
    ServerPage page(server);
    // Waiting on the spy runs the event loop, without which the answer could not be delivered to
    // the page.
    QSignalSpy finished(&page, &ServerPage::LookupFinished);
    QLineEdit* address = Edit(&page, "internetAddress");
    QLineEdit* ip = Edit(&page, "internetIp");

    struct Case {
        // True looks up the IP for a name, false the name for an IP.
        bool forward;
        const char* input;
        const char* expected; // nullptr: any name but the failure value
    };
    const Case cases[] = {
        {true, "localhost", "127.0.0.1"},
        {true, "no-such-host.invalid", "0.0.0.0"},
        {false, "127.0.0.1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        finished.clear();
        (c.forward ? address : ip)->setText(QString::fromLatin1(c.input));
        (c.forward ? ip : address)->setText("unchanged");
        if (c.forward)
            page.GetIpByAddress();
        else
            page.GetAddressByIp();
        // Checked before any events are processed: a lookup that blocked until it was done would
        // no longer be running here.
        EXPECT_TRUE(page.LookupRunning());
        EXPECT_FALSE(page.findChild<QPushButton*>("getIpByAddress")->isEnabled());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(page.LookupRunning());
        EXPECT_TRUE(page.findChild<QPushButton*>("getIpByAddress")->isEnabled());
        const QString answer = (c.forward ? ip : address)->text();
        if (c.expected)
            EXPECT_EQ(answer, c.expected);
        else
            EXPECT_TRUE(!answer.isEmpty() && answer != "0.0.0.0" && answer != "unchanged") << answer.toStdString();
    }
    EXPECT_TRUE(ui.ui.Texts().empty());

    // An empty or "0.0.0.0" field gets its message and no lookup.
    for (const char* empty : {"", "0.0.0.0"}) {
        // Both fields are made unusable so that both directions are refused, giving two messages
        // per round and four in all.
        address->setText(QString::fromLatin1(empty));
        ip->setText(QString::fromLatin1(empty));
        page.GetIpByAddress();
        page.GetAddressByIp();
        EXPECT_FALSE(page.LookupRunning());
        EXPECT_EQ(ip->text(), empty);
    }
    EXPECT_EQ(ui.ui.Texts(),
              (std::vector<std::string>{
                  "Master, I need a valid Internet Address", "Master, I need a valid Internet IP address",
                  "Master, I need a valid Internet Address", "Master, I need a valid Internet IP address"}));
}

TEST_F(RecordDialogs, ALookupAnsweringAfterTheSheetClosedIsDropped)
{
    // Created on the heap, so that it can be deleted while its lookup is still under way.
    auto* page = new ServerPage(ClanServer{});
    Edit(page, "internetAddress")->setText("localhost");
    page->GetIpByAddress();
    delete page;
    QTest::qWait(300); // the answer arrives for a page that is gone
    // There is no value to compare: the test passes if the late answer does not touch the deleted
    // page and crash.
    SUCCEED();
}

TEST_F(RecordDialogs, LaunchWebOpensTheTypedAddress)
{
    ClanLink link;
    link.m_strUrl = "http://old.example";
    LinkPage page(link);
    // Only the page's field changes, not the link it was made from, so the opened address shows
    // which of the two the button uses.
    Edit(&page, "link")->setText("http://changed.example/page");
    page.findChild<QPushButton*>("launchWeb")->click();
    EXPECT_EQ(ui.ui.openedUrls, (std::vector<std::string>{"http://changed.example/page"}));
    EXPECT_EQ(page.Result(link).m_strUrl, "http://changed.example/page");
}

TEST_F(RecordDialogs, EveryFieldIsNamedByItsLabel)
{
    MemberPage member(ClanMember{});
    WarPage war(ClanWar{}, "Vuzu");
    ServerPage server(ClanServer{});
    // The pages are held as plain QWidget pointers so that the three classes fit into one table.
    const std::tuple<QWidget*, const char*, const char*> cases[] = {
        {&member, "nicName", "Nic Name"},
        {&member, "connection", "Connection Type"},
        {&member, "webUrl", "Web URL"},
        {&war, "clan", "Clan"},
        {&war, "homeFrags", "Frag count (Clan)"},
        {&war, "enemyFrags", "Frag count (Enemy Clan)"},
        {&war, "gameType", "Game Type"},
        {&server, "internetAddress", "Internet Address"},
        {&server, "port", "Port"},
        {&server, "internetIp", "Internet IP"},
    };
    for (const auto& [page, object, label] : cases)
        EXPECT_EQ(test::AccessibleName(page->findChild<QWidget*>(object)), label) << object;
    EXPECT_EQ(Combo(&member, "connection")->itemText(0), "ATM");
    EXPECT_EQ(Combo(&server, "port")->count(), 2);
}

} // namespace
} // namespace tarvik::ui

namespace tarvik::ui {
namespace {

TEST(RecordKeys, EnterIsOkAndEscapeIsCancel)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        test::WhenModalOpens([key](QDialog* d) {
            QLineEdit* name = d->findChild<QLineEdit*>("name");
            // The key must arrive at the line edit first and be passed on from there to the
            // dialog, as it is for a user who is typing.
            name->setFocus();
            name->setText("Typed");
            QTest::keyClick(name, Qt::Key(key));
        });
        ClanLink link;
        // Returns true only when the dialog was confirmed, so the key alone decides the result.
        const bool ok = EditLink(link, nullptr);
        EXPECT_EQ(ok, key == Qt::Key_Return);
        // After Escape the typed text is discarded and the link keeps its default name.
        EXPECT_EQ(link.m_strName, ok ? "Typed" : "Web Name");
    }
}

} // namespace
} // namespace tarvik::ui
