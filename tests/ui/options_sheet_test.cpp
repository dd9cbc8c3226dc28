// The options sheet: every field to the document and back, the QuakeWorld
// page's copy, Cancel, the number checks, the folder choosers, the Network
// page and the colour chooser.

#include "ui/dialogs/colour_combo_box.h"
#include "ui/dialogs/options_sheet.h"

#include "dialog_test_support.h"
#include "launch/game_config.h"
#include "platform/settings_store.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

using test::ScopedThreadSafeUserInterface;

// A document whose every option differs from the defaults.
void FillDocument(ClanDocument& doc)
{
    doc.m_player.m_strRealName = "Real Person";
    // The two e-mail addresses differ on purpose, so a test can tell which of the fields the sheet
    // reads.
    doc.m_strEmail = "clan@example.org";
    doc.m_player.m_strEmail = "player@example.org";
    doc.m_strSmtpHost = "smtp.example.org";
    doc.m_strClanName = "Vuzu";
    doc.m_strClanWeb = "http://vuzu.example.org";
    doc.m_strQuakeDir = "/games/quake";
    doc.m_strQuakeCommand = "/games/quake/quake -nosound";
    doc.m_strQWCommand = "/games/quake/qwcl";
    doc.m_strHexenDir = "/games/hexen2";
    doc.m_strHexenCommand = "/games/hexen2/h2";
    doc.m_player.m_strName = "Zedide";
    // Both colours lie in the chooser's range of 0 to 13, and 13 is its last entry.
    doc.m_player.m_nTopColor = 4;
    doc.m_player.m_nBottomColor = 13;
    doc.m_player.m_strSkin = "base";
    doc.m_gameOption.m_nRate = 5000;
    doc.m_gameOption.m_nPushLatency = 120;
    doc.m_gameOption.m_strPassword = "secret";
    // The six flags alternate between 1 and 0, so a check box tied to its neighbour's flag shows
    // up as a wrong state.
    doc.m_gameOption.m_bNoSkin = 1;
    doc.m_gameOption.m_bShowEmail = 0;
    doc.m_gameOption.m_bSpectator = 1;
    doc.m_gameOption.m_bNoDelta = 0;
    doc.m_gameOption.m_bPlayerPredict = 1;
    doc.m_gameOption.m_bNetGraph = 0;
    // Plain line feeds: an untouched text must keep exactly these bytes.
    doc.m_gameOption.m_strCustomConfig = "bind m \"impulse 8\"\nbind t \"messagemode2\"";
}

// Looks a widget up by class and object name together, so the right name with the wrong T also
// gives null. EXPECT is used because ASSERT may only return from a void function; the failure is
// logged and the null pointer still goes to the caller.
template <class T>
T* Child(QWidget& sheet, const char* name)
{
    T* w = sheet.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString Text(QWidget& sheet, const char* name)
{
    return Child<QLineEdit>(sheet, name)->text();
}
// setText bypasses any validator and needs neither focus nor a visible page, so tests can enter
// text that a user could not type, or fill a page that is not in front.
void SetText(QWidget& sheet, const char* name, const QString& text)
{
    Child<QLineEdit>(sheet, name)->setText(text);
}

// Every test gets a new fixture, and with it a freshly filled document. A sheet made inside a test
// is destroyed before the document it was given.
class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { FillDocument(doc); }
    test::TempSettings settings;
    ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
};

TEST_F(OptionsSheetTest, OpensOnGameDirectorysWithThePagesInOrderAndShowsEveryField)
{
    OptionsSheet sheet(doc);
    // The title is put together from the document's clan name and player name.
    EXPECT_EQ(sheet.windowTitle(), "Vuzu Zedide Options");
    QTabWidget* tabs = sheet.Tabs();
    // Fatal on a wrong count, since the loop below indexes seven captions and tabs.
    ASSERT_EQ(tabs->count(), 7);
    const char* captions[] = {"Admin Settings",       "Game Directorys", "Player Record", "Custom Config",
                              "Quake World Settings", "Network",         "Buddies"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(tabs->currentIndex(), 1);

    EXPECT_EQ(Text(sheet, "userName"), "Real Person");
    EXPECT_EQ(Text(sheet, "email"), "clan@example.org"); // the document's, not the player's
    EXPECT_EQ(Text(sheet, "smtpHost"), "smtp.example.org");
    EXPECT_EQ(Text(sheet, "clanName"), "Vuzu");
    EXPECT_EQ(Text(sheet, "clanWeb"), "http://vuzu.example.org");
    EXPECT_EQ(Text(sheet, "quakeDir"), "/games/quake");
    EXPECT_EQ(Text(sheet, "quakeCommand"), "/games/quake/quake -nosound");
    EXPECT_EQ(Text(sheet, "qwCommand"), "/games/quake/qwcl");
    EXPECT_EQ(Text(sheet, "hexenDir"), "/games/hexen2");
    EXPECT_EQ(Text(sheet, "hexenCommand"), "/games/hexen2/h2");
    EXPECT_EQ(Text(sheet, "playerName"), "Zedide");
    // The combo box index is the colour number itself, so 4 in the document selects entry 4.
    EXPECT_EQ(Child<QComboBox>(sheet, "topColor")->currentIndex(), 4);
    EXPECT_EQ(Child<QComboBox>(sheet, "bottomColor")->currentIndex(), 13);
    EXPECT_EQ(Text(sheet, "skin"), "base");
    EXPECT_EQ(Child<QPlainTextEdit>(sheet, "customConfig")->toPlainText(),
              "bind m \"impulse 8\"\nbind t \"messagemode2\"");
    EXPECT_EQ(Text(sheet, "rate"), "5000");
    EXPECT_EQ(Text(sheet, "pushLatency"), "120");
    EXPECT_EQ(Text(sheet, "password"), "secret");
    // Only the display is masked: text() still returns the real password, which is why the check
    // above can read it.
    EXPECT_EQ(Child<QLineEdit>(sheet, "password")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Child<QCheckBox>(sheet, "noSkin")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, "showEmail")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(sheet, "spectator")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, "noDelta")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(sheet, "playerPredict")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, "netGraph")->isChecked());
}

TEST_F(OptionsSheetTest, OkWritesEveryFieldBackAndTheEmailIntoBothFields)
{
    OptionsSheet sheet(doc);
    // The sheet has to be on screen for the key events and for the visibility check after Return.
    sheet.show();
    SetText(sheet, "userName", "New Person");
    SetText(sheet, "email", "new@example.org");
    SetText(sheet, "smtpHost", "mail.example.org");
    SetText(sheet, "clanName", "Other");
    SetText(sheet, "clanWeb", "http://other.example.org");
    SetText(sheet, "quakeDir", "/q");
    SetText(sheet, "quakeCommand", "/q/quake");
    SetText(sheet, "qwCommand", "/q/qwcl");
    SetText(sheet, "hexenDir", "/h");
    SetText(sheet, "hexenCommand", "/h/h2");
    SetText(sheet, "playerName", "Newbie");
    Child<QComboBox>(sheet, "topColor")->setCurrentIndex(0);
    Child<QComboBox>(sheet, "bottomColor")->setCurrentIndex(7);
    SetText(sheet, "skin", "red");
    // Enter in the custom text starts a new line.
    auto* custom = Child<QPlainTextEdit>(sheet, "customConfig");
    // Without clearing, the typed keys would be inserted into the text that came from the
    // document.
    custom->clear();
    custom->setFocus();
    QTest::keyClicks(custom, "bind x \"say hi\"");
    QTest::keyClick(custom, Qt::Key_Return);
    QTest::keyClicks(custom, "bind y \"say bye\"");
    // Return must stay inside the editor and not press a default button, which would close the
    // sheet here.
    EXPECT_TRUE(sheet.isVisible());

    // This page is read back only if it has been shown. Without the switch, the rate, latency,
    // password and check boxes set below would be ignored by accept().
    sheet.Tabs()->setCurrentIndex(OptionsSheet::PAGE_QUAKEWORLD);
    EXPECT_TRUE(sheet.QuakeWorldPageShown());
    SetText(sheet, "rate", "2500");
    SetText(sheet, "pushLatency", "0");
    SetText(sheet, "password", "pw2");
    // Flips the starting pattern 1, 0, 1, 0, 1, 0 into 0, 1, 0, 1, 0, 1, so every flag has to
    // change in the document.
    for (const char* box : {"noSkin", "showEmail", "spectator", "noDelta", "playerPredict", "netGraph"})
        Child<QCheckBox>(sheet, box)->toggle();
    sheet.accept();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_player.m_strRealName, "New Person");
    EXPECT_EQ(doc.m_strEmail, "new@example.org");
    // The sheet has one e-mail field, and OK copies it over both addresses, including the player's
    // own that differed before.
    EXPECT_EQ(doc.m_player.m_strEmail, "new@example.org");
    EXPECT_EQ(doc.m_strSmtpHost, "mail.example.org");
    EXPECT_EQ(doc.m_strClanName, "Other");
    EXPECT_EQ(doc.m_strClanWeb, "http://other.example.org");
    EXPECT_EQ(doc.m_strQuakeDir, "/q");
    EXPECT_EQ(doc.m_strQuakeCommand, "/q/quake");
    EXPECT_EQ(doc.m_strQWCommand, "/q/qwcl");
    EXPECT_EQ(doc.m_strHexenDir, "/h");
    EXPECT_EQ(doc.m_strHexenCommand, "/h/h2");
    EXPECT_EQ(doc.m_player.m_strName, "Newbie");
    EXPECT_EQ(doc.m_player.m_nTopColor, 0);
    EXPECT_EQ(doc.m_player.m_nBottomColor, 7);
    EXPECT_EQ(doc.m_player.m_strSkin, "red");
    const GameOption& o = doc.m_gameOption;
    EXPECT_EQ(o.m_nRate, 2500);
    EXPECT_EQ(o.m_nPushLatency, 0);
    EXPECT_EQ(o.m_strPassword, "pw2");
    EXPECT_EQ(o.m_bNoSkin, 0);
    EXPECT_EQ(o.m_bShowEmail, 1);
    EXPECT_EQ(o.m_bSpectator, 0);
    EXPECT_EQ(o.m_bNoDelta, 1);
    EXPECT_EQ(o.m_bPlayerPredict, 0);
    EXPECT_EQ(o.m_bNetGraph, 1);
    // An edited text is stored with CR LF between its lines, although the editor itself uses plain
    // line feeds.
    EXPECT_EQ(o.m_strCustomConfig, "bind x \"say hi\"\r\nbind y \"say bye\"");

    // Push latency 0 is accepted and reaches the game script as -0.
    ClanServer qw;
    qw.m_strIP = "10.0.0.1";
    qw.m_strPort = "27500";
    // The carriage return belongs to the search text: it proves that the number ends after the 0.
    EXPECT_NE(GameConfigText(qw, doc).find("pushlatency -0\r"), std::string::npos);
}

TEST_F(OptionsSheetTest, OkAtOnceChangesNothingButMarksTheDocumentModified)
{
    // The combo box has entries 0 to 13 only, so 15 cannot be selected. It must still be 15 after
    // OK, and the copy taken below already contains it.
    doc.m_player.m_nTopColor = 15; // a colour the chooser does not offer
    // Copies by value, taken before the sheet exists, so they keep the state from before OK.
    const GameOption option = doc.m_gameOption;
    const ClanMember player = doc.m_player;
    OptionsSheet sheet(doc);
    sheet.accept();
    // OK marks the document even when no field was edited.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_gameOption, option);
    // The player's e-mail follows the document's, as the sheet always writes both.
    ClanMember expected = player;
    expected.m_strEmail = "clan@example.org";
    EXPECT_EQ(doc.m_player, expected);
    EXPECT_EQ(doc.m_strQuakeDir, "/games/quake");
}

TEST_F(OptionsSheetTest, TheQuakeWorldPageNotShownKeepsItsCopy)
{
    // The sheet opens on page 1, so the QuakeWorld page stays unseen unless a test switches to it.
    OptionsSheet sheet(doc);
    // Typed into a page that was never shown: not read back.
    SetText(sheet, "rate", "99");
    Child<QCheckBox>(sheet, "netGraph")->setChecked(true);
    sheet.accept();
    EXPECT_FALSE(sheet.QuakeWorldPageShown());
    // The typed 99 is dropped and the rate is still the 5000 from FillDocument.
    EXPECT_EQ(doc.m_gameOption.m_nRate, 5000);
    EXPECT_EQ(doc.m_gameOption.m_bNetGraph, 0);
}

TEST_F(OptionsSheetTest, CancelChangesNothing)
{
    OptionsSheet sheet(doc);
    SetText(sheet, "email", "changed@example.org");
    SetText(sheet, "quakeDir", "/elsewhere");
    // Showing the page makes its fields eligible for reading back, so the unchanged rate below is
    // due to Cancel alone.
    sheet.Tabs()->setCurrentIndex(OptionsSheet::PAGE_QUAKEWORLD);
    SetText(sheet, "rate", "1");
    SetText(sheet, "newsHost", "news.changed.example");
    sheet.reject();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_strEmail, "clan@example.org");
    EXPECT_EQ(doc.m_strQuakeDir, "/games/quake");
    EXPECT_EQ(doc.m_gameOption.m_nRate, 5000);
    // The last argument is what GetString returns for a missing key. Getting "unset" back shows
    // that the Network page wrote nothing either.
    EXPECT_EQ(SettingsStore::GetString("Internet", "NewsHost", "unset"), "unset");
}

TEST_F(OptionsSheetTest, BadNumbersKeepTheSheetOpenWithTheFocusOnTheField)
{
    // One text for one number field, and whether OK must take it.
    struct Case {
        const char* field;
        const char* text;
        bool accepted;
    };
    // The limits of the push latency are tried on both sides: 0 and 9999 pass, -1 and 10000 do
    // not. For the rate, 99999999999 is all digits but does not fit a 32-bit integer. An empty
    // field is refused and not read as 0.
    const Case cases[] = {
        {"pushLatency", "10000", false}, {"pushLatency", "0", true}, {"pushLatency", "9999", true},
        {"pushLatency", "-1", false},    {"pushLatency", "", false}, {"rate", "abc", false},
        {"rate", "25000", true},         {"rate", "12.5", false},    {"rate", "99999999999", false},
    };
    // Each case has its own document, message recorder and sheet, because an accepted case changes
    // the document and a refused one leaves messages that would spoil the next count.
    for (const Case& c : cases) {
        // Adds the case, such as "rate=abc", to any failure message from this round of the loop.
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        ClanDocument fresh;
        FillDocument(fresh);
        ScopedThreadSafeUserInterface local;
        OptionsSheet sheet(fresh);
        // A sheet that was never shown would not be visible, and the check after a refusal could
        // not tell whether it stayed open.
        sheet.show();
        sheet.Tabs()->setCurrentIndex(OptionsSheet::PAGE_QUAKEWORLD);
        SetText(sheet, c.field, QString::fromLatin1(c.text));
        sheet.Tabs()->setCurrentIndex(OptionsSheet::PAGE_ADMIN); // the move to another page is checked too
        sheet.accept();
        if (c.accepted) {
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
            EXPECT_TRUE(local.ui.Texts().empty());
            EXPECT_TRUE(fresh.IsModified());
        } else {
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_FALSE(fresh.IsModified());
            // The test asked for the admin page, so being on this one shows that the refusal
            // brought the user back to the bad field.
            EXPECT_EQ(sheet.Tabs()->currentIndex(), OptionsSheet::PAGE_QUAKEWORLD);
            // focusWidget() gives the child that would hold the focus, so this works even if the
            // window is not the active one.
            EXPECT_EQ(sheet.focusWidget(), Child<QLineEdit>(sheet, c.field));
            ASSERT_EQ(local.ui.Texts().size(), 2u); // leaving the page, then OK
            EXPECT_NE(local.ui.Texts()[0].find("whole number"), std::string::npos);
        }
    }
}

TEST_F(OptionsSheetTest, FolderChoosersReplaceOnlyTheirDirectory)
{
    // The answers are used in order, one per click: a path with a trailing separator, a cancelled
    // chooser, then the root directory.
    ui.ui.folderAnswers = {std::string("/data/games/quake/"), std::nullopt, std::string("/")};
    OptionsSheet sheet(doc);
    // Differs from the document, so a chooser that reloaded the whole page from there would wipe
    // it out and fail the check below.
    SetText(sheet, "quakeCommand", "typed but not saved");
    QTest::mouseClick(Child<QPushButton>(sheet, "quakeBrowse"), Qt::LeftButton);
    // The trailing separator is removed: "/data/games/quake/" becomes "/data/games/quake".
    EXPECT_EQ(Text(sheet, "quakeDir"), "/data/games/quake");
    EXPECT_EQ(Text(sheet, "quakeCommand"), "typed but not saved");
    QTest::mouseClick(Child<QPushButton>(sheet, "hexenBrowse"), Qt::LeftButton); // cancelled
    EXPECT_EQ(Text(sheet, "hexenDir"), "/games/hexen2");
    QTest::mouseClick(Child<QPushButton>(sheet, "hexenBrowse"), Qt::LeftButton);
    EXPECT_EQ(Text(sheet, "hexenDir"), "/"); // the root keeps its separator
    // A cancelled chooser has been opened too, so the Hexen title appears twice.
    EXPECT_EQ(
        ui.ui.folderTitles,
        (std::vector<std::string>{"Choose Quake Directory", "Choose HexenII Directory", "Choose HexenII Directory"}));
    EXPECT_EQ(doc.m_strQuakeDir, "/games/quake"); // nothing applied before OK
}

TEST_F(OptionsSheetTest, TheNetworkPageEditsTheSettingsStore)
{
    {
        // The inner scope destroys this sheet before the store is read and a second sheet is
        // opened.
        OptionsSheet sheet(doc);
        // Nothing has been stored by this test yet, so these are the defaults that the page falls
        // back to.
        EXPECT_EQ(Text(sheet, "listFileHost"), "lists.tarvik.org");
        EXPECT_EQ(Text(sheet, "newsAccount"), "tarviknews");
        EXPECT_EQ(Text(sheet, "reportAddress1"), "bugs@tarvik.org");
        EXPECT_EQ(Child<QSpinBox>(sheet, "inFlight")->value(), 2048);
        EXPECT_EQ(Child<QSpinBox>(sheet, "packetsPerSecond")->value(), 5000);
        Child<QSpinBox>(sheet, "inFlight")->setValue(12);
        Child<QSpinBox>(sheet, "packetsPerSecond")->setValue(300);
        // Entry 1 is stored as OneAtATime = 1. It disables the packet rate, yet the 300 entered
        // before is still saved.
        Child<QComboBox>(sheet, "refreshMode")->setCurrentIndex(1);
        EXPECT_FALSE(Child<QSpinBox>(sheet, "packetsPerSecond")->isEnabled());
        SetText(sheet, "listFileHost", "127.0.0.1:8080");
        SetText(sheet, "quakeListHost", "q.example");
        SetText(sheet, "quakeWorldListHost", "qw.example");
        // The blanks around the host are there to be trimmed: "news.example" is what reaches the
        // store.
        SetText(sheet, "newsHost", " news.example ");
        SetText(sheet, "newsAccount", "plan");
        SetText(sheet, "reportAddress1", "a@example.org");
        SetText(sheet, "reportAddress2", "b@example.org");
        // Automatic refresh is off at first, and its interval cannot be edited while it is off.
        EXPECT_FALSE(Child<QCheckBox>(sheet, "autoRefresh")->isChecked());
        EXPECT_FALSE(Child<QSpinBox>(sheet, "autoRefreshSeconds")->isEnabled());
        Child<QCheckBox>(sheet, "autoRefresh")->setChecked(true);
        Child<QSpinBox>(sheet, "autoRefreshSeconds")->setValue(45);
        // Each line is trimmed and empty lines are dropped, so " Ace ", "" and "*tk*" are stored
        // as "Ace\n*tk*".
        Child<QPlainTextEdit>(sheet, "buddies")->setPlainText(" Ace \n\n*tk*");
        sheet.accept();
    }
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "AutoRefresh"), 1);
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "AutoRefreshSeconds"), 45);
    EXPECT_EQ(SettingsStore::GetString("Buddies", "Names"), "Ace\n*tk*");
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "OneAtATime"), 1);
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "ServersInFlight"), 12);
    EXPECT_EQ(SettingsStore::GetInt("Refresh", "PacketsPerSecond"), 300);
    EXPECT_EQ(SettingsStore::GetString("Internet", "ListFileHost"), "127.0.0.1:8080");
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeListHost"), "q.example");
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeWorldListHost"), "qw.example");
    EXPECT_EQ(SettingsStore::GetString("Internet", "NewsHost"), "news.example");
    EXPECT_EQ(SettingsStore::GetString("Internet", "NewsAccount"), "plan");
    EXPECT_EQ(ReportAddresses(), (std::array<std::string, 2>{"a@example.org", "b@example.org"}));
    // A new sheet has only the store to read from, so this checks the way back from the stored
    // values to the widgets.
    OptionsSheet again(doc);
    EXPECT_EQ(Child<QComboBox>(again, "refreshMode")->currentIndex(), 1);
    EXPECT_EQ(Text(again, "newsHost"), "news.example");
}

TEST_F(OptionsSheetTest, FieldsAreNamedByTheirLabelsAndFollowReadingOrder)
{
    OptionsSheet sheet(doc);
    // Pairs of object name and expected label; the list mixes line edits and combo boxes.
    const std::pair<const char*, const char*> names[] = {
        {"userName", "User Name"},
        {"email", "Email"},
        {"smtpHost", "SMTP Host"},
        {"quakeDir", "Quake Directory"},
        {"hexenCommand", "Hexen II Command"},
        {"topColor", "Top Color"},
        {"bottomColor", "Bottom Color"},
        {"rate", "Rate"},
        {"pushLatency", "PushLatency (Default - 60)"},
        {"password", "Password"},
        {"newsHost", "News host"},
    };
    // Searching for QWidget accepts any kind of field, as only the name given to assistive tools
    // matters here.
    for (const auto& [object, label] : names)
        EXPECT_EQ(test::AccessibleName(sheet.findChild<QWidget*>(object)), label) << object;
    // Tab goes down the admin page in the order the fields are shown.
    QWidget* next = Child<QLineEdit>(sheet, "userName");
    std::vector<QString> seen;
    // Notes the current field, then follows the focus chain to the next widget that Tab can reach.
    // The chain also contains labels and containers, which the inner loop skips; Qt::TabFocus is
    // one bit of the policy, so it is tested with a mask.
    for (int i = 0; i < 5; ++i) {
        seen.push_back(next->objectName());
        do
            next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(seen, (std::vector<QString>{"userName", "email", "smtpHost", "clanName", "clanWeb"}));
}

TEST(ColourChooser, FourteenBarsTwentyPixelsHighInTheTablesOrder)
{
    ColourComboBox box;
    box.FillStandardColours();
    // Fatal on a wrong count, because the loop below reads 14 entries.
    ASSERT_EQ(box.count(), 14);
    // The order matters beyond looks: the position in this table is the colour number kept in the
    // document, so moving an entry would change the colour of existing players.
    const int rgb[14][3] = {{255, 255, 255}, {0, 132, 130},  {99, 101, 206}, {0, 130, 0},  {132, 0, 0},
                            {99, 101, 49},   {206, 101, 99}, {255, 101, 49}, {99, 48, 99}, {206, 101, 206},
                            {156, 101, 99},  {0, 130, 132},  {255, 255, 49}, {0, 48, 206}};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(box.ColourAt(i), QColor(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
        EXPECT_EQ(box.itemData(i, Qt::SizeHintRole).toSize().height(), 20);
        EXPECT_FALSE(box.itemData(i, Qt::AccessibleTextRole).toString().isEmpty());
    }
    // The spoken text holds the name and the number, so the entries can be told apart without
    // seeing the bars.
    EXPECT_EQ(box.itemData(0, Qt::AccessibleTextRole).toString(), "White (0)");
    EXPECT_EQ(box.itemData(4, Qt::AccessibleTextRole).toString(), "Red (4)");
    // Index 14 is one past the last entry and gives an invalid colour instead of a neighbour's.
    EXPECT_FALSE(box.ColourAt(14).isValid());
    // The drawn item: the colour inset by two pixels.
    box.resize(120, 26);
    box.setCurrentIndex(4);
    // The image has the size of the box, and render() paints into it without the box being shown.
    QImage image(box.size(), QImage::Format_ARGB32);
    box.render(&image);
    // For a box of 120 by 26 this is the pixel at 40, 13: well inside the bar and away from its
    // inset edges and the arrow at the right.
    EXPECT_EQ(QColor(image.pixel(box.width() / 3, box.height() / 2)), QColor(132, 0, 0));
}

} // namespace
} // namespace tarvik::ui
