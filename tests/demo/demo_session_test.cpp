// The demo session: a private folder and settings, the simulator as a child
// process, and a clan file and server-list file that open in a document.

#include "data/categories.h"
#include "data/clan_document.h"
#include "data/quake_text.h"
#include "demo/demo_session.h"
#include "net/server_list_fetch.h"
#include "platform/settings_store.h"
#include "query/country_lookup.h"
#include "query/query_engine.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>

namespace tarvik::test {
namespace {

// Gives the tests a Qt application object, which QProcess and other event-driven Qt classes expect
// to exist.
class DemoFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they must outlive this function,
        // hence static. The check avoids a second instance, which Qt does not allow, and the
        // object is left alive for later tests.
        static int argc = 1;
        static char name[] = "tests_demo";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    static std::string Simulator() { return TARVIK_SIM; }
};

TEST_F(DemoFixture, DataIsBuiltIn)
{
    // A text that does not parse gives an empty array here, not an error. The minimum of 50
    // servers below is what turns that into a failure.
    const auto servers = QJsonDocument::fromJson(QByteArray::fromStdString(DemoSession::SimulatorConfig()))
                             .object()
                             .value("servers")
                             .toArray();
    // Unlike the array above, this is an object keyed by server name.
    const auto placement = QJsonDocument::fromJson(QByteArray::fromStdString(DemoSession::Placement()))
                               .object()
                               .value("servers")
                               .toObject();
    EXPECT_GE(servers.size(), 50);
    // Every server has its place, and the names are what the lists key on.
    std::set<QString> names;
    for (const auto& v : servers)
        names.insert(v.toObject().value("name").toString());
    // A repeated name would leave the set smaller than the array, and two servers would then share
    // one placement entry.
    EXPECT_EQ(names.size(), std::size_t(servers.size()));
    for (const auto& n : names) {
        EXPECT_TRUE(placement.contains(n)) << n.toStdString();
        // Each has a country the lookup knows by name.
        const std::string code = placement.value(n).toObject().value("country").toString().toStdString();
        EXPECT_FALSE(CountryName(code).empty()) << n.toStdString() << ": " << code;
    }
    // A few names show the game's gold and brown characters.
    int coded = 0;
    // Latin-1 keeps one byte for each character, where UTF-8 would turn those above 127 into two
    // and the check would see other bytes.
    for (const auto& n : names)
        coded += HasQuakeCharacters(n.toLatin1().toStdString()) ? 1 : 0;
    EXPECT_GE(coded, 3);
}

TEST_F(DemoFixture, StartsServesAndCleansUp)
{
    TempSettings userSettings;
    // Written before the demo starts, so that the end of the test can tell whether the demo
    // changed the user's own settings.
    SettingsStore::WriteString("LastFilePathName", "Tarvik", "/home/user/real.cla");
    ScopedUserInterface ui;

    // Copied out of the block below because the checks after it need them when the session no
    // longer exists.
    std::string folder, settings;
    std::uint16_t firstPort = 0;
    {
        // Leaving this block destroys the session, and that alone must stop the simulator and
        // remove the files. No stop call is made.
        DemoSession demo;
        ASSERT_TRUE(demo.Start(Simulator())) << demo.Error();
        EXPECT_TRUE(demo.Running());
        folder = demo.DataDir();
        settings = demo.SettingsFile();
        ASSERT_FALSE(demo.Servers().empty());
        firstPort = demo.Servers().front().port;
        for (const auto& s : demo.Servers())
            EXPECT_NE(s.port, 0) << s.name;

        // The private settings name the demo's files, not the user's.
        EXPECT_EQ(SettingsStore::GetString("LastFilePathName", "Tarvik"), demo.ClanFile());
        EXPECT_EQ(SettingsStore::GetString("ServerListFilePath", "Tarvik"), demo.ServerListFile());

        ClanDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(demo.ClanFile())) << doc.LastError();
        EXPECT_GE(doc.GetMemberCount(), 5);
        EXPECT_GE(doc.GetWarCount(), 3);
        EXPECT_GE(doc.GetLinkCount(), 3);
        for (const auto& m : doc.m_members) {
            EXPECT_FALSE(m.m_strRank.empty());
            EXPECT_NE(m.m_strEmail.find('@'), std::string::npos);
        }
        EXPECT_GT(doc.GetCategoryList(IDS_FREQUENT_SERVERS).GetServerCount(), 0);
        EXPECT_GT(doc.GetCategoryList(IDS_QW_CTF).GetServerCount(), 0);
        EXPECT_GT(doc.GetCategoryList(IDS_QUAKE_CTF).GetServerCount(), 0);
        doc.ClassifyPainKeep();
        EXPECT_GT(doc.GetCategoryList(IDS_PAINKEEP).GetServerCount(), 0);
        // The three game lists together must hold as many entries as there are demo servers. The
        // frequent and CTF lists are left out of the sum.
        int listed = 0;
        for (int id : {IDS_QUAKE_SERVERS, IDS_QWORLD_SERVERS, IDS_HEXEN2_SERVERS})
            listed += doc.GetCategoryList(id).GetServerCount();
        EXPECT_EQ(listed, int(demo.Servers().size()));

        // The listed servers answer.
        ClanServer first = doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServer(0);
        QueryEngine engine;
        // Zero does not mean that the server answered: the query of the stopped server at the end
        // returns 0 too. The outcome is in the record's name.
        ASSERT_EQ(engine.QueryServer(first, 1), 0);
        // Holds only while the demo's first server is also the first one in the Quake list.
        EXPECT_EQ(first.m_strName, demo.Servers().front().name);

        // Countries of the loopback servers come from the demo data.
        CountryLookup countries;
        // One override is expected for each server. The look-up takes the port as well as the IP,
        // so servers on the same address can have different countries.
        countries.SetFixed(demo.CountryOverrides());
        EXPECT_EQ(demo.CountryOverrides().size(), demo.Servers().size());
        const auto country = countries.Lookup(first.m_strIP, first.m_strPort);
        ASSERT_TRUE(country);
        EXPECT_EQ(country->code, demo.Servers().front().country);
        EXPECT_TRUE(ui.ui.messages.empty());
    }
    // Stopped: folder gone, settings back with the user's, nobody serving.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(settings)));
    // Points the store at the user's file again. The path written at the start must still be
    // there, so nothing the demo stored went into that file.
    SettingsStore::UseFile(userSettings.Path("settings.ini"));
    EXPECT_EQ(SettingsStore::GetString("LastFilePathName", "Tarvik"), "/home/user/real.cla");
    ClanServer gone;
    gone.m_strIP = "127.0.0.1";
    // The port the first demo server used, which nobody should be serving once the session has
    // ended.
    gone.m_strPort = std::to_string(firstPort);
    QueryEngine engine;
    ASSERT_EQ(engine.QueryServer(gone, 1), 0);
    // Both outcomes are accepted, since a closed port may be refused at once or just stay silent,
    // depending on the system.
    EXPECT_TRUE(gone.m_strName == "DOWN" || gone.m_strName == "TIMEOUT") << gone.m_strName;
}

// Fetches each game's list from the demo's own masters and compares the counts with the session's
// servers, so no outside server is needed.
TEST_F(DemoFixture, GetLatestServerListAsksTheSimulatedMasters)
{
    TempSettings userSettings;
    ScopedUserInterface ui;
    DemoSession demo;
    ASSERT_TRUE(demo.Start(Simulator())) << demo.Error();
    ASSERT_EQ(demo.Masters().size(), 3u);
    // Expected counts are taken from the running session, so adding servers to the demo data does
    // not break the test.
    std::map<std::string, int> perKind;
    for (const auto& s : demo.Servers())
        ++perKind[s.kind];
    struct Case {
        ListGame game;
        int category;
        int expected;
    };
    // Servers of kind "silent" are expected in the QuakeWorld master's list as well. QuakeWorld
    // and Hexen II results land in limbo lists, while Quake results go straight to the Quake
    // servers list.
    for (const Case c : {Case{ListGame::QuakeWorld, IDS_QW_LIMBO, perKind["quakeworld"] + perKind["silent"]},
                         Case{ListGame::Quake, IDS_QUAKE_SERVERS, perKind["quake"]},
                         Case{ListGame::HexenII, IDS_HEXEN2_LIMBO, perKind["hexen2"]}}) {
        // A new document for each game, so that entries from one fetch cannot add to the next
        // count.
        ClanDocument doc;
        EXPECT_TRUE(UsesMasters(c.game));
        EXPECT_TRUE(FetchFromMasters(doc, c.game)) << int(c.game);
        EXPECT_EQ(doc.GetCategoryList(c.category).GetServerCount(), c.expected) << int(c.game);
    }
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST_F(DemoFixture, MissingSimulatorIsReported)
{
    TempSettings userSettings;
    DemoSession demo;
    // A failed start is reported by the return value and Error(), with no exception, and the
    // session then names no data folder.
    EXPECT_FALSE(demo.Start("/nonexistent/tarvik-sim"));
    EXPECT_NE(demo.Error().find("cannot start"), std::string::npos) << demo.Error();
    EXPECT_FALSE(demo.Running());
    EXPECT_TRUE(demo.DataDir().empty());
}

} // namespace
} // namespace tarvik::test
