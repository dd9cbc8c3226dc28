// "Generate HTML": the tab decides the page, the save-as chooser the file.

#include "ui/dialogs/html_pages.h"

#include "dialog_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

// Checks GenerateHtmlForTab against a document with one member, one war and one link. For tabs 0,
// 1 and 3 the test queues a path as the chooser's answer, generates the page and reads the file
// back; then it covers a cancelled chooser and the tabs without a page. These steps share the
// recorded save requests, which are cleared before each count.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
}

TEST(GenerateHtml, WritesTheTabsPageToTheChosenFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    test::ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
    ClanMember m;
    m.m_strName = "Alpha";
    doc.AddMember(m);
    ClanWar w;
    w.m_strEnemy = "Rivals";
    doc.AddWar(w);
    ClanLink l;
    l.m_strName = "Home";
    l.m_strUrl = "http://home.example";
    doc.AddLink(l);

    struct Case {
        int tab;
        const char* defaultName;
        const char* title;
        const char* content;
    };
    const Case cases[] = {{0, "MemberList.html", "Member List Page", "Alpha"},
                          {1, "WarRecord.html", "War Record Page", "Rivals"},
                          {3, "WebLink.html", "Web Link Bookmark Page", "http://home.example"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_TRUE(CanGenerateHtml(c.tab));
        const std::string path = tmp.filePath(QString("page%1.html").arg(c.tab)).toStdString();
        ui.ui.saveAnswers = {path};
        // Requests pile up in the recording interface; clearing them lets the check below expect
        // exactly one default name.
        ui.ui.saveRequests.clear();
        EXPECT_TRUE(GenerateHtmlForTab(doc, c.tab));
        EXPECT_EQ(ui.ui.saveRequests, (std::vector<std::string>{c.defaultName}));
        const std::string page = ReadAll(path);
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(page.rfind("<HTML>", 0), 0u) << page;
        EXPECT_EQ(page.substr(page.size() - 7), "</HTML>");
        EXPECT_NE(page.find(c.title), std::string::npos);
        EXPECT_NE(page.find(c.content), std::string::npos);
    }
    // Cancelled chooser: nothing written. Tabs 2 and 4: greyed, nothing asked.
    ui.ui.saveRequests.clear();
    // A cancelled save still returns true; false is the answer for tabs that have no page.
    EXPECT_TRUE(GenerateHtmlForTab(doc, 0));
    for (int tab : {2, 4}) {
        EXPECT_FALSE(CanGenerateHtml(tab));
        EXPECT_FALSE(GenerateHtmlForTab(doc, tab));
    }
    // The single request comes from tab 0, so tabs 2 and 4 never reached the chooser.
    EXPECT_EQ(ui.ui.saveRequests.size(), 1u);
    EXPECT_TRUE(ui.ui.Texts().empty());
}

} // namespace
} // namespace tarvik::ui
