/*
 * Tests the download of game server lists from the page text up to the commands that refresh a
 * document. The parser tests put text straight into a WebServerList and read back tokens,
 * m_entries or the fields of a ClanServer. The fetch tests start a ListSite on the loopback
 * address, point the list sources at it through a ListFetchSetup and then look at the category
 * lists, the messages and the order of requests. The command tests also follow m_bFetching, which
 * has to be up during a download and down again before observers are told.
 */
#include "net/server_list_fetch.h"
#include "net/web_server_list.h"

#include "data/categories.h"
#include "data/clan_document.h"
#include "recording_frame.h"
#include "recording_user_interface.h"
#include "scripted_server.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace tarvik {
namespace {

using test::HttpAnswer;
using test::ScriptedConnection;
using test::ScriptedServer;

// ---- parsers -------------------------------------------------------------

struct TokenCase {
    const char* text;
    std::vector<std::pair<std::string, int>> tokens;
};

// In these cases kind 1 is an angle bracket, 2 a run starting with a letter, 3 a run starting with
// a digit, 5 a run starting with another character, and 0 the end. Blanks before a token are
// skipped, but those inside or after a run stay, as in "-x \n".
TEST(NextToken, KindsAndRuns)
{
    const TokenCase cases[] = {
        {"<TD>", {{"<", 1}, {"TD", 2}, {">", 1}}},
        {"  \t\r\n 10.0.0.1 x<", {{"10.0.0.1 x", 3}, {"<", 1}}},
        {"<td align=left>", {{"<", 1}, {"td align=left", 2}, {">", 1}}},
        {"/TR>-x \n", {{"/TR", 5}, {">", 1}, {"-x \n", 5}}},
        {"", {}},
        {" \r\n", {}},
    };
    for (const auto& c : cases) {
        WebServerList list;
        list.BeginScan(c.text);
        for (const auto& [text, kind] : c.tokens) {
            list.NextToken();
            EXPECT_EQ(list.m_strToken, text) << c.text;
            EXPECT_EQ(list.m_nTokenKind, kind) << c.text;
        }
        list.NextToken();
        EXPECT_EQ(list.m_nTokenKind, 0) << c.text;
        EXPECT_EQ(list.m_strToken, "");
        list.NextToken(); // stays at the end
        EXPECT_EQ(list.m_nTokenKind, 0);
    }
}

TEST(NextToken, ALongRunIsCutButSkippedWhole)
{
    // The token keeps 1023 of the 5000 characters, and the scan still passes over the other 3977;
    // otherwise the next token would be more of the run instead of "<".
    const std::string text = std::string(5000, 'a') + "<b>";
    WebServerList list;
    list.BeginScan(text);
    list.NextToken();
    EXPECT_EQ(list.m_strToken, std::string(1023, 'a'));
    list.NextToken();
    EXPECT_EQ(list.m_strToken, "<");
    list.NextToken();
    EXPECT_EQ(list.m_strToken, "b");
}

TEST(ParseTableRows, TakesTheRowsOfTheFirstTableOnly)
{
    WebServerList list;
    // The old entry must vanish, which shows that a parse replaces m_entries instead of adding to
    // it.
    list.m_entries = {"stale"};
    // A row is what lies between "<tr" and "/tr", in either letter case, so each entry keeps the
    // closing bracket of its start tag and the opening bracket of its end tag.
    list.m_strPage = "<html><table><tr><td>a</td><TD>b</TD></tr>\n<TR><td>c</td></TR></TABLE>"
                     "<table><tr><td>later</td></tr></table>";
    list.ParseTableRows();
    EXPECT_EQ(list.m_entries, (std::vector<std::string>{"><td>a</td><TD>b</TD><", "><td>c</td><"}));

    // Without an end tag the row runs to the end of the page, and no table tag is needed around
    // it.
    list.m_strPage = "<tr><td>unterminated";
    list.ParseTableRows();
    EXPECT_EQ(list.m_entries, (std::vector<std::string>{"><td>unterminated"}));
}

TEST(ParseRowCells, SlicesTheHostFromTheLinkCell)
{
    WebServerList list;
    ClanServer s;
    // The address is cut from the text behind ".html" and stops one character before the end of
    // the cell, so "host" gives "hos". The other cells are taken whole.
    list.ParseRowCells("<TD><A HREF=x.html>host</TD><TD>10.0.0.5</TD><TD>USA</TD><TD>Name</TD>", s);
    EXPECT_EQ(s.m_strAddress, "hos");
    EXPECT_EQ(s.m_strIP, "10.0.0.5");
    EXPECT_EQ(s.m_strLocation, "USA");
    EXPECT_EQ(s.m_strName, "Name");
    EXPECT_EQ(s.m_strPort, "26000");
}

TEST(ParseRowCells, MissingCellsAreEmptyAndAttributesHideACell)
{
    WebServerList list;
    ClanServer s;
    // "TD align=left" is not a cell tag, so only two cells count
    list.ParseRowCells("<TD align=left>x</TD><td>1.2.3.4</td><td>Oslo</td>", s);
    EXPECT_EQ(s.m_strAddress, "3."); // no ".html": the slice starts at 4
    EXPECT_EQ(s.m_strIP, "Oslo");
    EXPECT_EQ(s.m_strLocation, "");
    EXPECT_EQ(s.m_strName, "");
}

// The first word becomes the IP and the last the location, while words between them are dropped. A
// line without a blank goes to the location alone, and a trailing blank leaves the location empty.
TEST(ParseListLine, Table)
{
    struct Case {
        const char* line;
        const char* ip;
        const char* location;
    } cases[] = {
        {"10.0.0.4 some words Sydney", "10.0.0.4", "Sydney"},
        {"10.0.0.4 Perth", "10.0.0.4", "Perth"},
        {"10.0.0.4", "", "10.0.0.4"},
        {"", "", ""},
        {"10.0.0.4 ", "10.0.0.4", ""},
    };
    for (const auto& c : cases) {
        ClanServer s;
        // A port other than the expected one is set first, so the check below proves that
        // ParseListLine writes 26000 itself.
        s.m_strPort = "27500";
        WebServerList::ParseListLine(c.line, s);
        EXPECT_EQ(s.m_strIP, c.ip) << c.line;
        EXPECT_EQ(s.m_strLocation, c.location) << c.line;
        EXPECT_EQ(s.m_strPort, "26000");
    }
}

TEST(ParseNameValues, QuotedValues)
{
    WebServerList list;
    // The last value has no closing quote and yields no entry.
    list.m_strPage = "<a name=\"10.0.0.1:27500\">x</a><a name=\"10.0.0.2:27000\"> <a name=\"unterminated";
    list.ParseNameValues();
    EXPECT_EQ(list.m_entries, (std::vector<std::string>{"10.0.0.1:27500", "10.0.0.2:27000"}));

    // The page ends right after the equals sign, so there is no value to read; the entries of the
    // first parse must be gone as well.
    list.m_strPage = "name=";
    list.ParseNameValues();
    EXPECT_TRUE(list.m_entries.empty());
}

TEST(ParseAddressValues, ValuesGetTheHexenPort)
{
    WebServerList list;
    // Values here have no opening quote. The first two end in a quote and a bracket and are taken
    // with port 26900 added; the third ends in a quote alone at the end of the page and is left
    // out.
    list.m_strPage = "<a address=10.0.0.3\">one</a> address=10.0.0.4\">two address=broken\"";
    list.ParseAddressValues();
    EXPECT_EQ(list.m_entries, (std::vector<std::string>{"10.0.0.3:26900", "10.0.0.4:26900"}));
}

// A line feed ends a line and takes a carriage return just before it along, while a carriage
// return elsewhere stays in the text. Empty lines are kept, a last line without a line feed
// counts, and a final line feed adds no extra line.
TEST(SplitIntoLines, LineEnds)
{
    struct Case {
        std::string page;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}}, {"a\n\nb\n", {"a", "", "b"}},
        {"a\rb\r\n", {"a\rb"}},     {"\r\n", {""}},
    };
    for (const auto& c : cases) {
        WebServerList list;
        list.m_strPage = c.page;
        list.SplitIntoLines();
        EXPECT_EQ(list.m_entries, c.lines);
    }
}

// ---- fetches over HTTP -----------------------------------------------------

using Pages = std::map<std::string, std::string>;

// Serves fixed pages by path and records the order of requests.
class ListSite {
public:
    explicit ListSite(std::map<std::string, std::string> pages, int connections = 16)
        : m_pages(std::move(pages)),
          m_server(
              [this](ScriptedConnection& c) {
                  // The path stands between the first two blanks of the request line: "GET /62005
                  // HTTP/1.1" gives "/62005".
                  const std::string request = c.ReadUntil("\r\n\r\n");
                  const auto sp = request.find(' ');
                  const std::string path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
                  {
                      // The script runs on the server's thread while a test may call Paths(), so
                      // both sides take the lock.
                      std::lock_guard lock(m_mutex);
                      m_paths.push_back(path);
                  }
                  auto it = m_pages.find(path);
                  c.Write(it == m_pages.end() ? HttpAnswer("404 Not Found", "", "<h1>404 Not Found</h1>")
                                              : HttpAnswer("200 OK", "", it->second));
              },
              connections)
    { }
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    std::vector<std::string> Paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    // Every source pointed at this site under its own path.
    ListFetchSetup Setup() const
    {
        ListFetchSetup setup;
        for (int id : {62001, 62002, 62003, 62004, 62005, 62006, 62007, 62010, 62011, 62012})
            setup.sourceUrls[id] = Url(std::string(1, '/').append(std::to_string(id)));
        setup.quakeWorldPauseMs = 0;
        setup.hexenPauseMs = 0;
        return setup;
    }

private:
    std::map<std::string, std::string> m_pages;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    // Has to stay the last member: its thread uses the members above, so it must start after they
    // are built and be joined before they are destroyed.
    ScriptedServer m_server;
};

ClanServer Server(const std::string& ip, const std::string& port = "26000")
{
    ClanServer s;
    s.m_strIP = ip;
    s.m_strPort = port;
    return s;
}

// Notes the fetching flag at the moment of each update, so a test can tell whether the flag was
// already down. OnUpdate reads through doc, which must therefore be set before the first update
// arrives.
struct Observer : DocumentObserver {
    std::vector<long> hints;
    std::vector<void*> objects;
    std::vector<int> fetchingDuring;
    ClanDocument* doc = nullptr;
    void OnUpdate(DocumentObserver*, long hint, void* object) override
    {
        hints.push_back(hint);
        objects.push_back(object);
        fetchingDuring.push_back(doc->m_bFetching);
    }
};

class FetchTest : public ::testing::Test {
protected:
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    std::string out;

    // The capture begun here has to be ended in TearDown, as GoogleTest allows only one stdout
    // capture at a time.
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override
    {
        // The retriever's diagnostics are kept out of the way unless the test failed.
        out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(out.c_str(), stdout);
    }
    // Returns a copy, so a list taken by a test does not change with later fetches.
    std::vector<ClanServer> List(int id) { return doc.GetCategoryList(id).Servers(); }
};

// Two entries, of which a fetch should keep only the first; the one on port 27000 is the master
// server.
const std::string kQuakeWorldPage = "<html><body><a name=\"10.0.0.1:27500\">Deathmatch</a>\n"
                                    "<a name=\"10.0.0.2:27000\">the master</a></body></html>\n";

TEST_F(FetchTest, QuakeWorldPageSkipsTheMasterServer)
{
    ListSite site(Pages{{"/62005", kQuakeWorldPage}});
    test::RecordingFrame frame;
    // This server is not on the page, so a list of size one below proves that a successful fetch
    // replaces the old content.
    doc.GetCategoryList(IDS_QW_LIMBO).AddServer(Server("9.9.9.9"));
    EXPECT_TRUE(FetchCategory(doc, IDS_QW_LIMBO, site.Setup()));
    const auto servers = List(IDS_QW_LIMBO);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].m_strIP, "10.0.0.1");
    EXPECT_EQ(servers[0].m_strPort, "27500");
    EXPECT_EQ(servers[0].m_strName, "Server");
    const auto calls = frame.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "status:Limbo"), 2) << "one step per entry, added or not";
    EXPECT_EQ(calls.back(), "clear");
    EXPECT_TRUE(ui.ui.messages.empty());
    EXPECT_EQ(ui.ui.waitCursorDepth, 0);
}

// A page that is served can fail too: the first case holds a complete name value but, unlike
// kQuakeWorldPage, no html or body tags.
TEST_F(FetchTest, FailedDownloadsKeepTheCategory)
{
    struct Case {
        int category;
        std::string page; // served at the category's source; empty: not served (404)
        const char* message;
    } cases[] = {
        {IDS_QW_DEATHMATCH, "<a name=\"1.2.3.4:27500\">", "Tarvik cannot find server list files through Internet"},
        {IDS_QW_DEATHMATCH, "", "Tarvik cannot find server list files through Internet"},
        {IDS_HEXEN2_LIMBO, "", "Tarvik failed to connect to serverlists Host"},
        {IDS_QUAKE_EUROPE, "", "Tarvik failed to connect to serverlists Host"},
        {IDS_QUAKE_SERVERS, "", "Tarvik failed to connect to serverlists Host"},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> pages;
        // A path left out of the map is answered with 404.
        if (!c.page.empty())
            pages["/" + std::to_string(ListSourceOfCategory(c.category))] = c.page;
        ListSite site{Pages(pages)};
        // The document outlives the loop and two cases share a category, so each case starts again
        // from one known server.
        doc.GetCategoryList(c.category).RemoveAllServers();
        doc.GetCategoryList(c.category).AddServer(Server("9.9.9.9"));
        ui.ui.messages.clear();
        EXPECT_FALSE(FetchCategory(doc, c.category, site.Setup())) << c.category;
        EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{c.message}) << c.category;
        ASSERT_EQ(List(c.category).size(), 1u) << c.category;
        EXPECT_EQ(List(c.category)[0].m_strIP, "9.9.9.9");
    }
}

TEST_F(FetchTest, HexenAddressValues)
{
    ListSite site(Pages{{"/62001", "<a href=x address=10.0.0.3\">Hexen box</a>"}});
    EXPECT_TRUE(FetchCategory(doc, IDS_HEXEN2_LIMBO, site.Setup()));
    const auto servers = List(IDS_HEXEN2_LIMBO);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].m_strIP, "10.0.0.3");
    EXPECT_EQ(servers[0].m_strPort, "26900");
}

TEST_F(FetchTest, ListFileLinesBecomeServersWithoutDuplicates)
{
    // Four lines give three servers: the repeated Sydney line is added once, and the empty line
    // becomes a server without an IP but with the default port.
    ListSite site(
        Pages{{"/62012", "10.0.0.4 some words Sydney\r\n10.0.0.4 some words Sydney\r\n\r\n10.0.0.6 Perth\r\n"}});
    EXPECT_TRUE(FetchCategory(doc, IDS_QUAKE_AUSTRALIA, site.Setup()));
    const auto servers = List(IDS_QUAKE_AUSTRALIA);
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].m_strIP, "10.0.0.4");
    EXPECT_EQ(servers[0].m_strLocation, "Sydney");
    EXPECT_EQ(servers[1].m_strIP, "");
    EXPECT_EQ(servers[1].m_strPort, "26000");
    EXPECT_EQ(servers[2].m_strLocation, "Perth");
}

TEST_F(FetchTest, QuakeTablePage)
{
    // The heading row is parsed like any other row, so it takes index 0 and the real server is
    // found at index 1.
    ListSite site(Pages{{"/62002",
                         "<TABLE>\n<TR><TD>Host</TD><TD>IP</TD><TD>Where</TD><TD>Name</TD></TR>\n"
                         "<TR><TD><A HREF=x.html>host</TD><TD>10.0.0.5</TD><TD>USA</TD><TD>Name</TD></TR>\n"
                         "</TABLE>"}});
    EXPECT_TRUE(FetchCategory(doc, IDS_QUAKE_SERVERS, site.Setup()));
    const auto servers = List(IDS_QUAKE_SERVERS);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[1].m_strAddress, "hos");
    EXPECT_EQ(servers[1].m_strIP, "10.0.0.5");
    EXPECT_EQ(servers[1].m_strName, "Name");
}

TEST_F(FetchTest, NoDocumentMeansFailureWithoutMessage)
{
    ListSite site(Pages{{"/62005", kQuakeWorldPage}});
    WebServerList list; // no document given and no main frame
    EXPECT_FALSE(list.FetchQuakeWorldList(IDS_QW_LIMBO, site.Url("/62005")));
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST_F(FetchTest, CategoriesWithoutSourceFail)
{
    EXPECT_FALSE(FetchCategory(doc, IDS_QWORLD_SERVERS));
    EXPECT_FALSE(FetchCategory(doc, 12345));
}

TEST_F(FetchTest, SourceUrlsComeFromTheHostSettings)
{
    EXPECT_EQ(ListSourceUrl(62003), "http://qw.tarvik.org/cgi-win/qwscgi.exe/1_300_E");
    // The setting replaces host and port, while the path still comes from the source id.
    SettingsStore::WriteString("Internet", "ListFileHost", "127.0.0.1:8000");
    EXPECT_EQ(ListSourceUrl(62011), "http://127.0.0.1:8000/servers/ip-eua.lst");
    ListFetchSetup setup;
    // An entry in sourceUrls wins over the host setting, which is still in place here.
    setup.sourceUrls[62011] = "http://elsewhere/x.lst";
    EXPECT_EQ(ListSourceUrl(62011, setup), "http://elsewhere/x.lst");
    EXPECT_EQ(ListSourceUrl(62008), "");
}

// ---- command sequences -----------------------------------------------------

TEST_F(FetchTest, QuakeCommandOrderClassificationAndViewUpdate)
{
    // Only two of the four sources are served, so the command must go on after the two 404 answers
    // and count two successes.
    ListSite site(
        Pages{{"/62002", "<TABLE><TR><TD>a.html.</TD><TD>10.0.0.7</TD><TD>X</TD><TD>new ctf box</TD></TR></TABLE>"},
              {"/62010", "10.0.0.8 Boston\n"}});
    // Both this name and the downloaded one contain "ctf", so the single entry in the CTF category
    // shows which of the two lists was classified.
    ClanServer old = Server("10.0.0.1");
    old.m_strName = "old ctf server";
    old.m_strAddress = "ctf.example.net";
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(old);
    Observer observer;
    observer.doc = &doc;
    doc.AddObserver(&observer);

    const ListFetchOutcome outcome = RunQuakeListCommand(doc, site.Setup());
    // The observer is a local and the document a fixture member that lives longer, so it has to be
    // taken out before the test returns.
    doc.RemoveObserver(&observer);
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.tried, 4);
    EXPECT_EQ(outcome.succeeded, 2);
    EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/62010", "/62011", "/62012", "/62002"}));
    // classified from the list as it was before the new download
    const auto ctf = List(IDS_QUAKE_CTF);
    ASSERT_EQ(ctf.size(), 1u);
    EXPECT_EQ(ctf[0].m_strName, "old ctf server");
    EXPECT_EQ(List(IDS_QUAKE_SERVERS).at(0).m_strName, "new ctf box");
    EXPECT_EQ(observer.hints, std::vector<long>{IDS_QUAKE_CTF});
    EXPECT_EQ(observer.objects, std::vector<void*>{&doc});
    // The one update came after the flag was lowered, so an observer may rely on the fetch being
    // over.
    EXPECT_EQ(observer.fetchingDuring, std::vector<int>{0});
    EXPECT_EQ(doc.m_bFetching, 0);
}

TEST_F(FetchTest, QuakeWorldCommandOrderWithoutViewUpdate)
{
    // One of the five sources answers, and its page lists a normal server and the master, so the
    // category ends up with one entry.
    ListSite site(Pages{{"/62003", kQuakeWorldPage}});
    Observer observer;
    observer.doc = &doc;
    doc.AddObserver(&observer);
    const ListFetchOutcome outcome = RunQuakeWorldListCommand(doc, site.Setup());
    doc.RemoveObserver(&observer);
    EXPECT_EQ(outcome.tried, 5);
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/62005", "/62003", "/62004", "/62006", "/62007"}));
    EXPECT_EQ(List(IDS_QW_DEATHMATCH).size(), 1u);
    EXPECT_TRUE(observer.hints.empty());
    EXPECT_EQ(doc.m_bFetching, 0);
}

TEST_F(FetchTest, TheFetchingFlagGuardsTheCommands)
{
    // The flag is up while the download runs, and a second command is refused.
    std::atomic<int> seenDuring{-1};
    ListFetchOutcome nested;
    ScriptedServer server([&](ScriptedConnection& c) {
        c.ReadUntil("\r\n\r\n");
        seenDuring = doc.m_bFetching.load();
        // The first command is still waiting for its answer here, so the flag must be up. The
        // empty setup would lead to the default addresses, which is why the refusal has to come
        // before any request.
        nested = RunQuakeWorldListCommand(doc, {});
        c.Write(HttpAnswer("200 OK", "", "address=10.0.0.3\">"));
    });
    ListFetchSetup setup;
    setup.sourceUrls[62001] = server.Url("/");
    setup.hexenPauseMs = 0;
    EXPECT_TRUE(CanFetchLists(doc));
    std::thread worker = StartHexenListCommand(doc, setup);
    // The command hands its thread to the caller, and the document may be read only after the
    // join.
    worker.join();
    EXPECT_EQ(seenDuring, 1);
    EXPECT_FALSE(nested.ran);
    EXPECT_EQ(doc.m_bFetching, 0);
    EXPECT_EQ(List(IDS_HEXEN2_LIMBO).size(), 1u);
    // The flag is down again by now, so the refusal comes from the game name and not from the
    // guard.
    EXPECT_FALSE(RunListCommandForGame(doc, "Quake II (Coming soon)"));
}

TEST_F(FetchTest, HexenWorkerExitCodes)
{
    ListSite site(Pages{});
    // Without a document the worker gives exit code 1 and does not touch the pointer.
    EXPECT_EQ(HexenListWorker(nullptr), 1);
    Observer observer;
    observer.doc = &doc;
    doc.AddObserver(&observer);
    // The site has no pages, so the download fails: exit code 1, the flag lowered and no update
    // sent.
    EXPECT_EQ(HexenListWorker(&doc, site.Setup()), 1);
    EXPECT_EQ(doc.m_bFetching, 0);
    EXPECT_TRUE(observer.hints.empty());

    ListSite good(Pages{{"/62001", "address=10.0.0.3\">"}});
    EXPECT_EQ(HexenListWorker(&doc, good.Setup()), 0);
    doc.RemoveObserver(&observer);
    // The observer was registered during both runs, so the single hint belongs to the successful
    // one.
    EXPECT_EQ(observer.hints, std::vector<long>{IDS_HEXEN2_LIMBO});
    EXPECT_EQ(observer.fetchingDuring, std::vector<int>{0});
}

} // namespace
} // namespace tarvik
