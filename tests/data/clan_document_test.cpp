/*
 * Checks the clan document's file layout, its edits in memory and what a failed load leaves
 * behind. The tests save and open files in a temporary directory, or serialize into an archive,
 * and then compare bytes or fields. A recording user interface collects the messages that opening
 * and saving raise, so tests can count them and read their text.
 */
#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/settings_store.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

std::string Stored(ClanDocument& doc)
{
    Archive ar;
    doc.Serialize(ar);
    return ar.Bytes();
}

// The length prefix in its one-byte form, which holds only for texts shorter than 255 bytes. An
// empty text becomes a single zero byte.
std::string Text(const std::string& s)
{
    return char(s.size()) + s;
}

TEST(ClanDocument, NewDocumentLayout)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    // Set before the reset on purpose: the reset keeps it, so it must turn up at the end of the
    // file.
    doc.m_strHexenCommand = "hexen2 -dedicated";
    doc.OnNewDocument();
    const std::string path = settings.Path("ClanDoc.cla");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    std::string bytes;
    ASSERT_TRUE(Archive::ReadFile(path, bytes));

    std::string expected(16, '\0'); // four zero counts
    expected += Text(path) + std::string(7, '\0'); // the path, then seven empty texts
    GameOption g;
    ClanMember m;
    ClanServer s;
    // One archive takes the three default records in file order: game options, member, server.
    Archive rec;
    g.Serialize(rec);
    m.Serialize(rec);
    s.Serialize(rec);
    expected += rec.Bytes();
    // The Hexen texts close the file as a string list: a 16-bit count of 2, the command, then the
    // empty directory.
    expected += std::string("\x02\x00", 2) + Text("hexen2 -dedicated") + Text("");
    EXPECT_EQ(bytes, expected);
    // A successful save remembers its path both in the settings and in the document.
    EXPECT_EQ(SettingsStore::GetString("LastFilePathName", "Tarvik"), path);
    EXPECT_EQ(doc.m_strLastPath, path);
}

TEST(ClanDocument, LoadRenumbersWarsAndRestoresHexenTexts)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    // Pushed directly instead of through AddWar, which assigns numbers itself, so that the gaps in
    // 2, 5, 9 reach the file.
    for (int n : {2, 5, 9}) {
        ClanWar w;
        w.m_strEnemy = "enemy" + std::to_string(n);
        doc.m_wars.push_back(w);
        doc.m_wars.back().m_nNumber = n;
    }
    doc.m_strHexenCommand = "h2";
    doc.m_strHexenDir = "/games/hexen2";
    const std::string path = settings.Path("wars.cla");
    ASSERT_TRUE(doc.OnSaveDocument(path));

    ClanDocument other;
    // The second round opens the file over a filled document: there must still be three wars, not
    // six, and the command changed at the end of the first round must be overwritten.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(other.OnOpenDocument(path)) << round;
        ASSERT_EQ(other.GetWarCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(other.GetWar(i).m_nNumber, i + 1);
        EXPECT_EQ(other.GetWar(2).m_strEnemy, "enemy9");
        EXPECT_EQ(other.m_strHexenCommand, "h2");
        EXPECT_EQ(other.m_strHexenDir, "/games/hexen2");
        other.m_strHexenCommand = "changed";
    }
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(ClanDocument, WarNumbersAndMembers)
{
    ClanDocument doc;
    doc.AddWar(ClanWar());
    doc.AddWar(ClanWar());
    doc.AddWar(ClanWar());
    // The argument is a war's number, not its position: wars 1 and 3 remain. The next one gets 4,
    // one above the last number, where count plus one would give a second 3.
    doc.RemoveWar(2);
    // No war has this number, so nothing is removed.
    doc.RemoveWar(-1);
    EXPECT_EQ(doc.GetWarCount(), 2);
    doc.AddWar(ClanWar());
    EXPECT_EQ(doc.GetWar(2).m_nNumber, 4);
    EXPECT_EQ(doc.FindWar(2), -1);

    ClanMember a;
    a.m_strName = "Fred";
    doc.AddMember(a);
    // Members are found by name without regard to case, and RemoveMember below follows the same
    // rule.
    EXPECT_EQ(doc.FindMember("FRED"), 0);
    doc.SwapMembers(0, 3); // out of range: nothing
    doc.RemoveMember("fred");
    EXPECT_EQ(doc.GetMemberCount(), 0);
}

TEST(ClanDocument, SetMemberKeepsOneWebLink)
{
    ClanDocument doc;
    ClanMember m;
    m.m_strName = "Fred";
    doc.AddMember(m);
    doc.SetMember(0, m); // "http://": no link
    EXPECT_EQ(doc.GetLinkCount(), 0);
    m.m_strWebUrl = "http://fred.example/";
    doc.SetMember(0, m);
    // Storing the same address again must not add a second link.
    doc.SetMember(0, m);
    ASSERT_EQ(doc.GetLinkCount(), 1);
    EXPECT_EQ(doc.GetLink(0).m_strName, "Fred Web Address");
    EXPECT_EQ(doc.GetLink(0).m_strUrl, "http://fred.example/");
    m.m_strName = "Freddy";
    // The existing link is recognized by its address, ignoring case. Renaming the member therefore
    // renames his link instead of adding one.
    m.m_strWebUrl = "HTTP://FRED.EXAMPLE/";
    doc.SetMember(0, m);
    ASSERT_EQ(doc.GetLinkCount(), 1);
    EXPECT_EQ(doc.GetLink(0).m_strName, "Freddy Web Address");
    EXPECT_EQ(doc.GetMember(0).m_strName, "Freddy");
}

TEST(ClanDocument, ResetKeepsHexenAndOtherLists)
{
    ClanDocument doc;
    doc.m_strClanName = "clan";
    doc.m_strHexenDir = "/h2";
    doc.m_gameOption.m_nRate = 9000;
    doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(ClanServer());
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(ClanServer());
    doc.AddMember(ClanMember());
    // The frequent servers and game options belong to the clan and are reset, so the rate goes
    // from 9000 to its default 2500. The other server lists and the Hexen directory stay.
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_strClanName, "");
    EXPECT_EQ(doc.m_strHexenDir, "/h2");
    EXPECT_EQ(doc.m_gameOption.m_nRate, 2500);
    EXPECT_EQ(doc.GetMemberCount(), 0);
    EXPECT_EQ(doc.GetCategoryList(IDS_FREQUENT_SERVERS).GetServerCount(), 0);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServerCount(), 1);
}

// A small but complete clan file: every section holds something.
std::string SampleClanFile(ClanDocument& doc)
{
    ClanMember m;
    m.m_strName = "Fred";
    doc.AddMember(m);
    doc.AddWar(ClanWar());
    ClanServer s;
    s.m_strName = "freq";
    doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(s);
    doc.AddLink(ClanLink());
    doc.m_strClanName = "Clan";
    doc.m_strHexenCommand = "h2";
    return Stored(doc);
}

// The first check is an ASSERT because reading member 0 needs a member. It ends only this helper,
// not the calling test.
void ExpectUntouched(ClanDocument& doc)
{
    ASSERT_EQ(doc.GetMemberCount(), 1);
    EXPECT_EQ(doc.GetMember(0).m_strName, "Keep");
    EXPECT_EQ(doc.GetWarCount(), 0);
    EXPECT_EQ(doc.GetLinkCount(), 0);
    EXPECT_EQ(doc.m_strClanName, "Mine");
    EXPECT_EQ(doc.m_strHexenCommand, "mine");
    EXPECT_EQ(doc.GetCategoryList(IDS_FREQUENT_SERVERS).GetServerCount(), 0);
}

// One document goes through all the failed loads, so anything a load changed before it failed
// would show up in the check that follows.
TEST(ClanDocument, DamagedFileLeavesDocumentUnchanged)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument source;
    const std::string good = SampleClanFile(source);

    ClanDocument doc;
    ClanMember keep;
    keep.m_strName = "Keep";
    doc.AddMember(keep);
    doc.m_strClanName = "Mine";
    doc.m_strHexenCommand = "mine";

    // Cut at every byte: every record boundary and every place inside one.
    const std::string path = settings.Path("cut.cla");
    // Starts with the empty file and stops one byte short of the whole one, which is valid and is
    // opened at the end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        ASSERT_TRUE(Archive::WriteFile(path, good.substr(0, n)));
        EXPECT_FALSE(doc.OnOpenDocument(path)) << "cut at " << n;
        ExpectUntouched(doc);
    }
    // Each failed open shows exactly one message, and there was one cut for each byte of the file.
    EXPECT_EQ(ui.ui.messages.size(), good.size());
    EXPECT_NE(ui.ui.messages.back().text.find("damaged"), std::string::npos);

    // Absurd counts are a damaged file, not a huge allocation.
    std::string absurd = good;
    // The first four bytes are the member count, set here to 0x7FFFFFFF, the largest positive
    // value.
    absurd.replace(0, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    ASSERT_TRUE(Archive::WriteFile(path, absurd));
    EXPECT_FALSE(doc.OnOpenDocument(path));
    absurd = good;
    // 00 00 00 80 is the lowest negative 32-bit value, which a check only for counts that are too
    // large would let through.
    absurd.replace(8, 4, std::string("\0\0\0\x80", 4)); // negative server count
    ASSERT_TRUE(Archive::WriteFile(path, absurd));
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ExpectUntouched(doc);

    // The whole file opens.
    ASSERT_TRUE(Archive::WriteFile(path, good));
    // The document that refused every damaged file takes the whole one, and "Fred" replaces
    // "Keep".
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetMember(0).m_strName, "Fred");
    EXPECT_EQ(doc.m_strClanName, "Clan");
    EXPECT_EQ(doc.GetCategoryList(IDS_FREQUENT_SERVERS).GetServer(0).m_strName, "freq");
}

TEST(ClanDocument, MissingFileIsReported)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(settings.Path("none.cla")));
    // A file that cannot be opened has its own message, distinct from the one for damaged content.
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{"Unable to open selected file."});
    // The directory does not exist, and saving does not create it.
    EXPECT_FALSE(doc.OnSaveDocument(settings.Path("no/such/dir/x.cla")));
    // Neither the failed open nor the failed save may be remembered as the last path.
    EXPECT_EQ(SettingsStore::GetString("LastFilePathName", "Tarvik"), "");
}

} // namespace
