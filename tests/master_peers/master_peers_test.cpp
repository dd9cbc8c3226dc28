// Real servers announce themselves to the simulator's masters (started by
// run_peers.sh): mvdsv with a QuakeWorld heartbeat, darkplaces with the
// DarkPlaces heartbeat and challenge. tarvik-cli masters must then list them
// and tarvik-cli query must answer them from that list.

#include "run_program.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tarvik {
namespace {

std::string Env(const std::string& name)
{
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

// Why the peer is not available, or "" when it is up.
std::string Unavailable(const std::string& key)
{
    const std::string up = " " + Env("TARVIK_PEERS_UP") + " ";
    if (up.find(" " + key + " ") != std::string::npos)
        return "";
    std::string upper = key;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    const std::string why = Env("TARVIK_PEER_WHY_" + upper);
    return why.empty() ? "not started (run through run_peers.sh)" : why;
}

#define REQUIRE_PEER(key)                                                                                              \
    do {                                                                                                               \
        const std::string why_ = Unavailable(key);                                                                     \
        if (!why_.empty())                                                                                             \
            GTEST_SKIP() << (key) << " peer: " << why_;                                                                \
    } while (0)

// Asks the master until it lists server (the first heartbeat may take a
// moment after the server starts): at most about 30 s.
test::ProgramResult MastersUntilListed(const std::string& kind, const std::string& master, const std::string& server)
{
    test::ProgramResult r;
    for (int attempt = 0; attempt < 30; ++attempt) {
        r = test::RunCli({"masters", "--kind", kind, "--timeout", "1000", master});
        if (r.exitCode == 0 && r.out.find(server + "\n") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return r;
}

void CheckAnnounced(const std::string& kind, const std::string& master, const std::string& port,
                    const std::string& name)
{
    const std::string server = "127.0.0.1:" + port;
    const auto listed = MastersUntilListed(kind, master, server);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // only what the heartbeats taught it: this server, once
    EXPECT_EQ(listed.out, server + "\n") << listed.err;

    const auto queried = test::RunCli({"query", "--kind", kind, "--json", "@-"}, listed.out);
    ASSERT_EQ(queried.exitCode, 0) << queried.err;
    const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(queried.out)).array();
    ASSERT_EQ(a.size(), 1) << queried.out;
    EXPECT_EQ(a[0].toObject()["server"].toString().toStdString(), server);
    EXPECT_EQ(a[0].toObject()["kind"].toString().toStdString(), kind);
    EXPECT_EQ(a[0].toObject()["name"].toString().toStdString(), name);
    EXPECT_EQ(a[0].toObject()["map"].toString(), "start");
}

TEST(MasterPeers, MvdsvAnnouncesItselfToTheQuakeWorldMaster)
{
    REQUIRE_PEER("qw");
    CheckAnnounced("quakeworld", Env("TARVIK_QW_MASTER"), Env("TARVIK_PEER_QW_PORT"), "Loopback QW");
}

TEST(MasterPeers, DarkplacesAnnouncesItselfToTheDarkPlacesMaster)
{
    REQUIRE_PEER("dp");
    CheckAnnounced("quake", Env("TARVIK_DP_MASTER"), Env("TARVIK_PEER_DP_PORT"), "Loopback DP");
}

TEST(MasterPeers, EachMasterListsOnlyItsOwnGamesServers)
{
    REQUIRE_PEER("qw");
    REQUIRE_PEER("dp");
    const auto r = test::RunCli({"masters", "--kind", "quake", "--timeout", "1000", Env("TARVIK_DP_MASTER")});
    EXPECT_EQ(r.out.find("127.0.0.1:" + Env("TARVIK_PEER_QW_PORT")), std::string::npos) << r.out;
}

} // namespace
} // namespace tarvik
