// "Get Latest Server List" from masters: which source a game takes, the
// category each game's master list replaces, and the failure path that
// leaves the list alone and tells the user.

#include "data/categories.h"
#include "data/clan_document.h"
#include "net/server_list_fetch.h"
#include "platform/settings_store.h"
#include "recording_user_interface.h"
#include "simulator.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The default name matches the name a record starts with. The plain-record test relies on this
// when it compares a fetched server with one made here from just address and port.
ClanServer Server(const std::string& ip, const std::string& port, const std::string& name = "Server")
{
    ClanServer s;
    s.m_strIP = ip;
    s.m_strPort = port;
    s.m_strName = name;
    return s;
}

// Keeps the hint of each update in order, so a test can check both which category was announced
// and how often.
struct Observer : DocumentObserver {
    std::vector<long> hints;
    void OnUpdate(DocumentObserver*, long hint, void*) override { hints.push_back(hint); }
};

class MasterFetchTest : public ::testing::Test {
protected:
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    sim::Simulator sim;
    // Same order as the configurations passed to Start: 0 is the QuakeWorld master, 1 the
    // DarkPlaces master, 2 the silent one.
    std::vector<std::string> masters; // "127.0.0.1:PORT" of each simulated master

    // A QuakeWorld master, a DarkPlaces master and a silent one.
    void SetUp() override
    {
        sim::SimServerConfig qw;
        qw.kind = sim::SimKind::QuakeWorldMaster;
        qw.listOwn = false;
        // The first address is repeated at the end and each datagram carries one server, so the
        // reply spans three datagrams and the fetch has to drop a duplicate that arrives
        // separately. Two servers are expected from these three entries.
        qw.list = {"127.0.0.2:27500", "127.0.0.3:27500", "127.0.0.2:27500"};
        qw.perDatagram = 1;
        sim::SimServerConfig dp = qw;
        dp.kind = sim::SimKind::DarkPlacesMaster;
        dp.list = {"127.0.0.4:26000", "127.0.0.5:26001"};
        // Copied from the QuakeWorld master, list included, so the one difference is that it
        // doesn't answer.
        sim::SimServerConfig silent = qw;
        silent.faults.silent = true;
        std::string error;
        ASSERT_TRUE(sim.Start({qw, dp, silent}, error)) << error;
        for (auto port : sim.Ports())
            masters.push_back("127.0.0.1:" + std::to_string(port));
    }
    ListFetchSetup Setup(std::vector<std::string> given)
    {
        ListFetchSetup setup;
        setup.masters = std::move(given);
        // Short, because a query that includes the silent master has to wait this long. The
        // message test expects the same 400 in its text.
        setup.masterTimeoutMs = 400;
        return setup;
    }
    // Returns a copy, so a list taken before a later fetch is not changed by it.
    std::vector<ClanServer> List(int id) { return doc.GetCategoryList(id).Servers(); }
    static std::vector<std::string> Endpoints(const std::vector<ClanServer>& list)
    {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(s.m_strIP + ":" + s.m_strPort);
        return out;
    }
};

TEST_F(MasterFetchTest, QuakeWorldMastersReplaceLimboWithPlainRecords)
{
    doc.GetCategoryList(IDS_QW_LIMBO).AddServer(Server("10.9.9.9", "27500", "old"));
    doc.GetCategoryList(IDS_QW_DEATHMATCH).AddServer(Server("10.9.9.8", "27500", "kept"));
    const ListFetchOutcome outcome = RunQuakeWorldListCommand(doc, Setup({masters[0], masters[2]}));
    EXPECT_TRUE(outcome.ran);
    // Two masters were given but one source is counted: the whole master query is a single try,
    // and it succeeds if any master supplied servers.
    EXPECT_EQ(outcome.tried, 1);
    EXPECT_EQ(outcome.succeeded, 1);
    const auto limbo = List(IDS_QW_LIMBO);
    EXPECT_EQ(Endpoints(limbo), (std::vector<std::string>{"127.0.0.2:27500", "127.0.0.3:27500"}));
    ClanServer expected = Server("127.0.0.2", "27500");
    EXPECT_EQ(limbo[0], expected); // the record defaults besides address and port
    EXPECT_EQ(List(IDS_QW_DEATHMATCH).size(), 1u);
    // a silent master among answering ones costs no message
    EXPECT_TRUE(ui.ui.messages.empty());
    // The fetching mark must be back at 0 when the command returns, after a success as well as
    // after a failure.
    EXPECT_EQ(doc.m_bFetching, 0);
}

TEST_F(MasterFetchTest, QuakeMastersFillQuakeServersAndRebuildCaptureTheFlag)
{
    // Both the name and the address mention ctf, and this server is on no simulated master. If it
    // turns up under Capture the Flag, it can have come from nowhere but the old list.
    ClanServer old = Server("10.9.9.7", "26000", "old ctf box");
    old.m_strAddress = "ctf.example.net";
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(old);
    doc.GetCategoryList(IDS_QUAKE_EUROPE).AddServer(Server("10.9.9.6", "26000", "kept"));
    Observer observer;
    doc.AddObserver(&observer);
    const ListFetchOutcome outcome = RunQuakeListCommand(doc, Setup({masters[1]}));
    // Removed before the checks, because the observer is a local and a failing ASSERT would leave
    // the test with the document still pointing at it.
    doc.RemoveObserver(&observer);
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_EQ(Endpoints(List(IDS_QUAKE_SERVERS)), (std::vector<std::string>{"127.0.0.4:26000", "127.0.0.5:26001"}));
    // classified from the list as it stood, as the web source does
    ASSERT_EQ(List(IDS_QUAKE_CTF).size(), 1u);
    EXPECT_EQ(List(IDS_QUAKE_CTF)[0].m_strName, "old ctf box");
    EXPECT_EQ(List(IDS_QUAKE_EUROPE).size(), 1u);
    // One update in all, carrying the Capture the Flag category; replacing the main Quake list
    // brings no separate hint.
    EXPECT_EQ(observer.hints, std::vector<long>{IDS_QUAKE_CTF});
}

TEST_F(MasterFetchTest, HexenIIMastersFillHexenLimbo)
{
    // This test passes no setup, so the worker has to take source, masters and time-out from the
    // settings. A QuakeWorld master answers it, which shows that Hexen II uses the QuakeWorld form
    // of request. The worker returns 0 on success.
    SettingsStore::WriteString("Internet", "HexenIIListSource", "masters");
    SettingsStore::WriteString("Internet", "HexenIIMasters", masters[0]);
    SettingsStore::WriteInt("Internet", "MasterTimeout", 400);
    EXPECT_EQ(HexenListWorker(&doc), 0);
    EXPECT_EQ(Endpoints(List(IDS_HEXEN2_LIMBO)), (std::vector<std::string>{"127.0.0.2:27500", "127.0.0.3:27500"}));
}

TEST_F(MasterFetchTest, NothingReceivedLeavesTheListAndTellsTheUser)
{
    doc.GetCategoryList(IDS_QW_LIMBO).AddServer(Server("10.9.9.9", "27500", "old"));
    const ListFetchOutcome outcome = RunQuakeWorldListCommand(doc, Setup({masters[2]}));
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.succeeded, 0);
    ASSERT_EQ(List(IDS_QW_LIMBO).size(), 1u);
    EXPECT_EQ(List(IDS_QW_LIMBO)[0].m_strName, "old");
    ASSERT_EQ(ui.ui.messages.size(), 1u);
    // The text names the master that failed together with its reason, so the expected string is
    // built from the port the simulator was given for this run.
    EXPECT_EQ(ui.ui.messages[0].text,
              "Tarvik got no answer from the master servers: " + masters[2]
                  + " (no answer within 400 ms). The server list was left as it was.");
    EXPECT_EQ(doc.m_bFetching, 0);
}

TEST_F(MasterFetchTest, AnEmptyListAlsoLeavesTheListAlone)
{
    // A second simulator beside the fixture's, with a master that does answer but has no servers
    // to list.
    sim::Simulator empty;
    sim::SimServerConfig m;
    m.kind = sim::SimKind::DarkPlacesMaster;
    m.listOwn = false;
    std::string error;
    ASSERT_TRUE(empty.Start({m}, error)) << error;
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("10.9.9.7", "26000", "old"));
    // An answer without servers counts as a failure too, so an empty reply can't wipe the list.
    // The message differs from the one for silence.
    EXPECT_EQ(RunQuakeListCommand(doc, Setup({"127.0.0.1:" + std::to_string(empty.Ports()[0])})).succeeded, 0);
    EXPECT_EQ(List(IDS_QUAKE_SERVERS).size(), 1u);
    ASSERT_EQ(ui.ui.messages.size(), 1u);
    EXPECT_EQ(ui.ui.messages[0].text, "The master servers listed no servers. The server list was left as it was.");
}

TEST_F(MasterFetchTest, TheSettingsChooseTheSourceAndTheMasters)
{
    // Defaults: masters for QuakeWorld and Quake, the web for Hexen II.
    EXPECT_TRUE(UsesMasters(ListGame::QuakeWorld));
    // These default checks have to come before the first WriteString below, which changes the
    // source for QuakeWorld.
    EXPECT_TRUE(UsesMasters(ListGame::Quake));
    EXPECT_FALSE(UsesMasters(ListGame::HexenII));
    EXPECT_EQ(MastersOfGame(ListGame::QuakeWorld).size(), 4u);
    EXPECT_EQ(MastersOfGame(ListGame::Quake), std::vector<std::string>{"dpmaster.deathmask.net:27950"});
    EXPECT_TRUE(MastersOfGame(ListGame::HexenII).empty());
    // Replaced web URLs take the web, given masters take the masters.
    ListFetchSetup web;
    // Nothing is fetched from this address; its presence in the setup alone turns the choice to
    // the web.
    web.sourceUrls[62005] = "http://127.0.0.1:1/";
    EXPECT_FALSE(UsesMasters(ListGame::QuakeWorld, web));
    EXPECT_TRUE(UsesMasters(ListGame::HexenII, Setup({masters[0]})));

    SettingsStore::WriteString("Internet", "QuakeWorldListSource", "web");
    EXPECT_FALSE(UsesMasters(ListGame::QuakeWorld));
    // The value is read without regard to case or surrounding blanks.
    SettingsStore::WriteString("Internet", "QuakeWorldListSource", " Masters ");
    // The silent master comes first, so the fetch succeeds only if the comma-separated list is
    // split and the second master is asked as well.
    SettingsStore::WriteString("Internet", "QuakeWorldMasters", masters[2] + ", " + masters[0]);
    SettingsStore::WriteInt("Internet", "MasterTimeout", 400);
    EXPECT_EQ(RunQuakeWorldListCommand(doc).succeeded, 1);
    EXPECT_EQ(Endpoints(List(IDS_QW_LIMBO)), (std::vector<std::string>{"127.0.0.2:27500", "127.0.0.3:27500"}));
}

TEST_F(MasterFetchTest, NoMastersSetIsToldPlainly)
{
    SettingsStore::WriteString("Internet", "HexenIIListSource", "masters");
    // The source is set to masters but no master is named, and Hexen II has no defaults to fall
    // back on. The worker returns 1 and the user is told.
    EXPECT_EQ(HexenListWorker(&doc), 1);
    ASSERT_EQ(ui.ui.messages.size(), 1u);
    EXPECT_EQ(ui.ui.messages[0].text,
              "Tarvik has no master servers to ask for this game's servers (see the settings). "
              "The server list was left as it was.");
}

} // namespace
} // namespace tarvik
