// List downloads from the window: the sequences run on a worker against a
// loopback HTTP server, the fetching flag holds while they run, the views
// hear about the filled category on the GUI thread, and Cancel stops a
// sequence between categories.

#include "ui/dialogs/list_download_job.h"

#include "../net/scripted_server.h"
#include "data/categories.h"
#include "dialog_test_support.h"
#include "simulator.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

namespace tarvik::ui {
namespace {

using test::ScriptedConnection;
using test::ScriptedServer;

// Answers each GET with the page of its path (404 for others).
class ListSite {
public:
    // Takes the pages by path and the number of connections to serve, which the tests match to the
    // requests their sequence can make.
    explicit ListSite(std::map<std::string, std::string> pages, int connections)
        : m_pages(std::move(pages)),
          m_server(
              [this](ScriptedConnection& c) {
                  const std::string request = c.ReadUntil("\r\n\r\n");
                  // For "GET /qw HTTP/1.1" the first space is at 3, so start is 4; the next space
                  // is at 7, and the path is the 3 characters "/qw".
                  const std::size_t start = request.find(' ') + 1;
                  const std::string path = request.substr(start, request.find(' ', start) - start);
                  auto it = m_pages.find(path);
                  c.Write(it == m_pages.end() ? test::HttpAnswer("404 Not Found", "", "")
                                              : test::HttpAnswer("200 OK", "Content-Type: text/html\r\n", it->second));
              },
              connections)
    { }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

private:
    // Must stay declared before m_server. Members are built in this order and destroyed in
    // reverse, so the pages exist for as long as the server's handler may look them up.
    std::map<std::string, std::string> m_pages;
    ScriptedServer m_server;
};

struct Update {
    // Worked out when the update arrives, by comparing the current thread with the one that owns
    // the application object; afterwards it could no longer be known.
    bool onGuiThread;
    long hint;
    void* object;
};

// Keeps each notification in order, so tests can check how many came as well as what they said.
struct Observer : DocumentObserver {
    std::vector<Update> updates;
    void OnUpdate(DocumentObserver*, long hint, void* object) override
    {
        updates.push_back({QThread::currentThread() == QCoreApplication::instance()->thread(), hint, object});
    }
};

// The observer is attached for the whole test and detached in TearDown, while both it and the
// document still exist.
class ListDownload : public ::testing::Test {
protected:
    void SetUp() override { doc.AddObserver(&observer); }
    void TearDown() override { doc.RemoveObserver(&observer); }
    test::ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
    Observer observer;
};

TEST_F(ListDownload, HexenIIFillsItsCategoryAndTellsTheViewsOnTheGuiThread)
{
    ListSite site({{"/hexen.html", "<a address=10.0.0.3\">one</a><a address=10.0.0.7\">two</a>"}}, 1);
    ListDownloadJob job(doc);
    ListFetchSetup setup;
    setup.sourceUrls[IDS_SRC_HEXEN2] = site.Url("/hexen.html");
    job.SetSetup(setup);
    // The spy is created before Start so that it cannot miss the signal.
    QSignalSpy finished(&job, &ListDownloadJob::Finished);

    ASSERT_TRUE(job.Start(ListGame::HexenII));
    // The flag is already set when Start returns, without waiting for the worker. The refusal of a
    // second Start below depends on this.
    EXPECT_EQ(doc.m_bFetching, 1);
    EXPECT_FALSE(ListDownloadJob::CanStart(doc)); // the commands and "Go" are greyed
    EXPECT_FALSE(job.Start(ListGame::Quake)); // one download at a time
    // Runs the event loop until the signal arrives, which also lets updates meant for the GUI
    // thread be delivered.
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(doc.m_bFetching, 0);
    EXPECT_FALSE(job.Running());
    // Argument 1 is the number of categories filled and argument 2 tells whether the job was
    // cancelled.
    EXPECT_EQ(finished.at(0).at(1).toInt(), 1);
    EXPECT_FALSE(finished.at(0).at(2).toBool());

    ServerList& list = doc.GetCategoryList(IDS_HEXEN2_LIMBO);
    ASSERT_EQ(list.GetServerCount(), 2);
    EXPECT_EQ(list.GetServer(1).m_strIP, "10.0.0.7");
    // The page gives addresses without a port, so this one was supplied by the download.
    EXPECT_EQ(list.GetServer(1).m_strPort, "26900");
    ASSERT_EQ(observer.updates.size(), 1u);
    EXPECT_TRUE(observer.updates[0].onGuiThread);
    EXPECT_EQ(observer.updates[0].hint, IDS_HEXEN2_LIMBO);
    EXPECT_EQ(observer.updates[0].object, &doc);
}

TEST_F(ListDownload, AFailedHexenIIDownloadKeepsTheListAndSendsNoUpdate)
{
    // With no pages at all, the one request is answered with 404.
    ListSite site({}, 1);
    ClanServer old;
    old.m_strIP = "10.9.9.9";
    doc.GetCategoryList(IDS_HEXEN2_LIMBO).AddServer(old);
    ListDownloadJob job(doc);
    ListFetchSetup setup;
    setup.sourceUrls[IDS_SRC_HEXEN2] = site.Url("/missing.html");
    job.SetSetup(setup);
    QSignalSpy finished(&job, &ListDownloadJob::Finished);
    ASSERT_TRUE(job.Start(ListGame::HexenII));
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(doc.m_bFetching, 0);
    // The entry added before the download is still there: a failed fetch must not empty the
    // category.
    EXPECT_EQ(doc.GetCategoryList(IDS_HEXEN2_LIMBO).GetServerCount(), 1);
    EXPECT_TRUE(observer.updates.empty());
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"Tarvik failed to connect to serverlists Host"}));
}

TEST_F(ListDownload, TheQuakeSequenceFillsEveryCategoryAndSwitchesToCaptureTheFlag)
{
    // Four pages and four connections, one for each source address set below. Their server counts
    // differ mostly (2, 1, 3 and 1), so lists stored under the wrong category would tend to show.
    ListSite site({{"/usa.lst", "10.0.0.1 a Boston\r\n10.0.0.2 b Denver\r\n"},
                   {"/eua.lst", "10.0.1.1 x Paris\n"},
                   {"/aus.lst", "10.0.2.1 y Sydney\n10.0.2.2 z Perth\n10.0.2.3 w Hobart\n"},
                   {"/servers.html",
                    "<TABLE><TR><TD>A HREF=x.htmlhost</TD><TD>10.0.0.5</TD><TD>USA</TD>"
                    "<TD>Name</TD></TR></TABLE>"}},
                  4);
    ListDownloadJob job(doc);
    ListFetchSetup setup;
    setup.sourceUrls = {{IDS_SRC_LST_AMERICA, site.Url("/usa.lst")},
                        {IDS_SRC_LST_EUROPE, site.Url("/eua.lst")},
                        {IDS_SRC_LST_AUSTRALIA, site.Url("/aus.lst")},
                        {IDS_SRC_QUAKE, site.Url("/servers.html")}};
    job.SetSetup(setup);
    QSignalSpy finished(&job, &ListDownloadJob::Finished);
    // The name is in capitals on purpose of the lookup, which ignores case. Dereferencing needs a
    // known name, as others give an empty optional.
    ASSERT_TRUE(job.Start(*ListGameOfName("QUAKE")));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 4);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_AMERICA).GetServerCount(), 2);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_EUROPE).GetServerCount(), 1);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_AUSTRALIA).GetServerCount(), 3);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServerCount(), 1);
    // Four categories are filled but only one update is sent, and its hint names the Capture the
    // Flag category instead of one of those four.
    ASSERT_EQ(observer.updates.size(), 1u);
    EXPECT_EQ(observer.updates[0].hint, IDS_QUAKE_CTF);
    EXPECT_EQ(observer.updates[0].object, &doc);
    EXPECT_TRUE(observer.updates[0].onGuiThread);
}

TEST_F(ListDownload, CancelStopsBetweenCategoriesAndClearsTheFlag)
{
    ListSite site({{"/qw", std::string(60, ' ') + "name=\"10.0.0.1:27500\" name=\"10.0.0.2:27000\""}}, 5);
    ListDownloadJob job(doc);
    ListFetchSetup setup;
    for (int id :
         {IDS_SRC_QW_LIMBO, IDS_SRC_QW_DEATHMATCH, IDS_SRC_QW_CTF, IDS_SRC_QW_TEAM_FORTRESS, IDS_SRC_QW_OTHER_MOD})
        setup.sourceUrls[id] = site.Url("/qw");
    // The long pause between categories holds the sequence after its first one, which gives Cancel
    // a moment to hit that does not depend on the machine's speed.
    setup.quakeWorldPauseMs = 5000;
    job.SetSetup(setup);
    QSignalSpy finished(&job, &ListDownloadJob::Finished);
    ASSERT_TRUE(job.Start(ListGame::QuakeWorld));
    // Waits for the first category to be filled, so the counts below are certain: one category
    // done, the next one not begun.
    ASSERT_TRUE(test::WaitUntil([&] { return doc.GetCategoryList(IDS_QW_LIMBO).GetServerCount() == 1; }));
    job.Cancel();
    ASSERT_TRUE(finished.wait(5000)); // well before the 5 s pause would end
    EXPECT_TRUE(finished.at(0).at(2).toBool());
    EXPECT_EQ(finished.at(0).at(1).toInt(), 1);
    EXPECT_EQ(doc.m_bFetching, 0);
    // Still empty, although its address was set up: the sequence ended in the pause before
    // reaching it.
    EXPECT_EQ(doc.GetCategoryList(IDS_QW_DEATHMATCH).GetServerCount(), 0);
    EXPECT_TRUE(observer.updates.empty()); // the QuakeWorld sequence sends none
}

TEST_F(ListDownload, DestroyingARunningJobEndsItAndFreesTheCommands)
{
    ListSite site({{"/qw", std::string(60, ' ') + "name=\"10.0.0.1:27500\""}}, 5);
    {
        // The inner scope destroys the job while its worker sits in the 5 s pause; the document
        // and the site live on for the checks after it.
        ListDownloadJob job(doc);
        ListFetchSetup setup;
        for (int id :
             {IDS_SRC_QW_LIMBO, IDS_SRC_QW_DEATHMATCH, IDS_SRC_QW_CTF, IDS_SRC_QW_TEAM_FORTRESS, IDS_SRC_QW_OTHER_MOD})
            setup.sourceUrls[id] = site.Url("/qw");
        setup.quakeWorldPauseMs = 5000;
        job.SetSetup(setup);
        ASSERT_TRUE(job.Start(ListGame::QuakeWorld));
        ASSERT_TRUE(test::WaitUntil([&] { return doc.GetCategoryList(IDS_QW_LIMBO).GetServerCount() == 1; }));
    }
    // Read right after the destructor with no event loop in between, so the destructor itself has
    // to see the flag cleared.
    EXPECT_EQ(doc.m_bFetching, 0);
    // Runs the event loop so that a notification left behind by the destroyed job would arrive and
    // be counted.
    QTest::qWait(50);
    EXPECT_TRUE(observer.updates.empty());
}

TEST_F(ListDownload, QuakeFromAMasterFillsQuakeServersAndSwitchesToCaptureTheFlag)
{
    sim::SimServerConfig master;
    master.kind = sim::SimKind::DarkPlacesMaster;
    // Leaves the master's own entry out of its answer, so the count of 2 below comes from the two
    // listed addresses alone.
    master.listOwn = false;
    master.list = {"127.0.0.4:26000", "127.0.0.5:26001"};
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start({master}, error)) << error;
    ListDownloadJob job(doc);
    ListFetchSetup setup;
    // The simulator's port is known only once it has started, so the address is put together here.
    setup.masters = {"127.0.0.1:" + std::to_string(simulator.Ports().at(0))};
    setup.masterTimeoutMs = 400;
    job.SetSetup(setup);
    QSignalSpy finished(&job, &ListDownloadJob::Finished);
    ASSERT_TRUE(job.Start(ListGame::Quake));
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(doc.m_bFetching, 0);
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServerCount(), 2);
    ASSERT_EQ(observer.updates.size(), 1u);
    // The servers go into the Quake category, yet the hint names Capture the Flag, just as after
    // the download from web pages.
    EXPECT_EQ(observer.updates[0].hint, IDS_QUAKE_CTF);
    EXPECT_TRUE(observer.updates[0].onGuiThread);
}

TEST(ListGameNames, TheGameChoosersTexts)
{
    EXPECT_EQ(ListGameOfName("Quake"), ListGame::Quake);
    EXPECT_EQ(ListGameOfName("QuakeWorld"), ListGame::QuakeWorld);
    EXPECT_EQ(ListGameOfName("hexen II"), ListGame::HexenII);
    // Begins with "Quake" but is no known game, so the whole text has to match and not just its
    // start.
    EXPECT_EQ(ListGameOfName("Quake II (Coming soon)"), std::nullopt);
    EXPECT_EQ(ListGameOfName(""), std::nullopt);
}

} // namespace
} // namespace tarvik::ui
