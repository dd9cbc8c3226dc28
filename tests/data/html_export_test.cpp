/*
 * Writes ClanDocument's web pages into a temporary directory and compares whole files with
 * expected text, so a changed attribute or a shifted cell fails. The expected text is put together
 * in the order of the page itself: kHead, the title, kBody, the rows, kTail, with each centred
 * cell wrapped by C. Read fetches the written file back through Archive. The last test takes the
 * route through the user interface, where scripted answers stand in for the file dialog and
 * messages are recorded.
 */
#include "data/clan_document.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

const std::string kHead = "<HTML><HEAD><TITLE>";
const std::string kBody = "</TITLE></HEAD><BODY BGCOLOR=\"#000000\" TEXT=\"#004080\">"
                          "<table border=\"1\" cellpadding=\"5\" bordercolor=\"#FFFFFF\">";
const std::string kTail = "</TABLE></BODY></HTML>";

std::string C(const std::string& s)
{
    // Adds the markup but escapes nothing, so callers pass text as it should stand in the page,
    // such as "&lt;b&gt;" for a name holding "<b>".
    return "<TD><P ALIGN=\"CENTER\">" + s + "</P></TD>";
}

std::string Read(const std::string& path)
{
    std::string bytes;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(Archive::ReadFile(path, bytes));
    return bytes;
}

TEST(HtmlExport, MemberPage)
{
    test::TempSettings dir;
    ClanDocument doc;
    const std::string path = dir.Path("m.html");
    ASSERT_TRUE(doc.WriteMemberPageTo(path));
    const std::string header =
        "<TR>" + C("QUAKE NIC") + C("CONNECTION") + C("EMAIL") + C("WEB ADDRESS") + C("STATEMENT") + "</TR>";
    // A document without members still gives a complete page with its heading row.
    EXPECT_EQ(Read(path), kHead + "Member List Page" + kBody + header + kTail);

    ClanMember m;
    m.m_strName = "<b>Fred & co</b>";
    m.m_strEmail = "fred@example.org";
    // The quotes must come out as &quot; in the href as well as in the visible text; a bare one
    // would end the attribute early.
    m.m_strWebUrl = "http://x/\"onmouseover=\"";
    m.m_strComment = "hi";
    doc.AddMember(m);
    ASSERT_TRUE(doc.WriteMemberPageTo(path));
    EXPECT_EQ(
        Read(path),
        kHead + "Member List Page" + kBody + header + "<TR>" + C("&lt;b&gt;Fred &amp; co&lt;/b&gt;") + C("ISDN")
            + "<TD><a href=\"mailto:fred@example.org\"><tt>fred@example.org</tt></a></TD>"
            + "<TD><a href=\"http://x/&quot;onmouseover=&quot;\"><tt>http://x/&quot;onmouseover=&quot;</tt></a></TD>"
            + C("hi") + "</TR>" + kTail);
}

TEST(HtmlExport, WarAndLinkPages)
{
    test::TempSettings dir;
    ClanDocument doc;
    ClanWar w;
    w.m_strEnemy = "Foes";
    // Unequal scores make a swap of the two visible: the page puts the challenger's 3 before our
    // 7, and 7 against 3 reads "Victory".
    w.m_nHomeFrags = 7;
    w.m_nEnemyFrags = 3;
    w.m_strGameType = "CTF";
    w.m_strSetting = "set";
    w.m_strLevel = "e1m1";
    doc.AddWar(w);
    const std::string wars = dir.Path("w.html");
    ASSERT_TRUE(doc.WriteWarPageTo(wars));
    EXPECT_EQ(Read(wars),
              kHead + "War Record Page" + kBody + "<TR>" + C("Record Num") + C("Challenger") + C("Challenger's Score")
                  + C("Our Score") + C("Result") + C("Game Type") + C("Game Setting") + C("Game Level") + "</TR><TR>"
                  + C("1") + C("Foes") + C("3") + C("7") + C("Victory") + C("CTF") + C("set") + C("e1m1") + "</TR>"
                  + kTail);

    // Three identical links must give three rows, so equal entries are not merged.
    for (int i = 0; i < 3; ++i)
        doc.AddLink(ClanLink());
    const std::string links = dir.Path("l.html");
    ASSERT_TRUE(doc.WriteLinkPageTo(links));
    std::string rows;
    for (int i = 0; i < 3; ++i)
        rows += "<TR>" + C("Web Name") + C("http://") + "</TR>";
    EXPECT_EQ(Read(links),
              kHead + "Web Link Bookmark Page" + kBody + "<TR>" + C("Web Name") + C("Web Address") + "</TR>" + rows
                  + kTail);
}

TEST(HtmlExport, AsksForFileNameAndReportsFailure)
{
    test::TempSettings dir;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    // The answers are used up in call order: the member page is cancelled, the war page gets a
    // usable path, and the link page a path in a directory that was not created. The single
    // message expected below therefore belongs to the link page.
    ui.ui.saveAnswers = {std::nullopt, dir.Path("WarRecord.html"), dir.Path("missing/dir/WebLink.html")};
    doc.WriteMemberPage(); // cancelled: nothing written, nothing said
    doc.WriteWarPage();
    doc.WriteLinkPage();
    EXPECT_EQ(ui.ui.saveRequests, (std::vector<std::string>{"MemberList.html", "WarRecord.html", "WebLink.html"}));
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{"Unable to open selected file."});
    EXPECT_NE(Read(dir.Path("WarRecord.html")).find("War Record Page"), std::string::npos);
}

} // namespace
