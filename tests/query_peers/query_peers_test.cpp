// The query engine against real game servers on 127.0.0.1, started by
// run_peers.sh: mvdsv with ktx (QuakeWorld), quakespasm and darkplaces
// (NetQuake), each holding one real connected player. Our simulator was
// written from the same understanding as the engine, so only these servers
// can show a misreading of what real servers send. qstat's reading of the
// same servers is the second opinion.

#include "ask_one_server.h"
#include "data/clan_server.h"
#include "query/quakeworld_protocol.h"
#include "query/query_engine.h"
#include "query/query_entry.h"
#include "query/result_format.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

struct Peer {
    const char* key; // qw, nq, dp
    int kind; // query kind
    const char* qstatType;
    const char* name; // hostname set by the peer start script
    const char* player; // the connector holding a slot
    int top, bottom; // the colours that connector sends
};

const Peer kQw{"qw", QUERY_QUAKEWORLD, "qws", "Loopback QW", "Tester", 4, 12};
const Peer kNq{"nq", QUERY_QUAKE, "qs", "Loopback QS", "NqGuy", 4, 11};
const Peer kDp{"dp", QUERY_QUAKE, "qs", "Loopback DP", "DpGuy", 4, 11};
const Peer kQwBusy{"qwbusy", QUERY_QUAKEWORLD, "qws", "Loopback QW", "", 4, 12};
// A darkplaces used by the several-players check alone.
const Peer kDpMany{"dpmany", QUERY_QUAKE, "qs", "Loopback DP", "", 4, 11};

std::string Env(const std::string& name)
{
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Why the peer is not available, or "" when it is up.
std::string Unavailable(const Peer& p)
{
    const std::string up = " " + Env("TARVIK_PEERS_UP") + " ";
    if (up.find(std::string(" ") + p.key + " ") != std::string::npos)
        return "";
    const std::string why = Env("TARVIK_PEER_WHY_" + Upper(p.key));
    return why.empty() ? "not started (run through run_peers.sh)" : why;
}

#define REQUIRE_PEER(p)                                                                                                \
    do {                                                                                                               \
        const std::string why_ = Unavailable(p);                                                                       \
        if (!why_.empty())                                                                                             \
            GTEST_SKIP() << (p).key << " peer: " << why_;                                                              \
    } while (0)

std::string PortOf(const Peer& p)
{
    return Env(std::string("TARVIK_PEER_") + Upper(p.key) + "_PORT");
}

ClanServer Ask(const Peer& p, int kind)
{
    ClanServer s = test::LoopbackServer(PortOf(p));
    QueryEngine engine;
    EXPECT_EQ(engine.QueryServer(s, kind), 0);
    return s;
}

// darkplaces drops a connection that only listens after about ten seconds,
// so its checks hold a fresh player slot of their own for their duration.
class FreshSlot {
public:
    FreshSlot(const Peer& p)
    {
        if (std::string(p.key) != "dp")
            return;
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        // darkplaces also turns away a connect that follows another from the
        // same address too closely, and the connector gives up after one
        // second: try again for up to about fifteen seconds.
        QByteArray out;
        for (int attempt = 0; attempt < 6 && !out.contains("session port"); ++attempt) {
            if (attempt > 0) {
                m_proc.waitForFinished(2000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            out.clear();
            m_proc.start("python3",
                         {TARVIK_SOURCE_DIR "/tests/peers/tools/nqconnect.py", QString::fromStdString(PortOf(p)),
                          p.player, "20"});
            for (int i = 0; i < 30 && !out.contains("session port"); ++i) { // at most ~3 s
                m_proc.waitForReadyRead(100);
                out += m_proc.readAll();
                if (m_proc.state() == QProcess::NotRunning)
                    break;
            }
        }
        m_ok = out.contains("session port");
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // listed once it has its name
    }
    ~FreshSlot()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    bool ok() const { return m_ok; }

private:
    QProcess m_proc;
    bool m_ok = true;
};

const ClanMember* FindPlayer(const ClanServer& s, const std::string& name)
{
    for (const ClanMember& m : s.m_players)
        if (m.m_strName == name)
            return &m;
    return nullptr;
}

// A NetQuake rule walk done by hand, as the reference for the engine's.
struct RuleWalk {
    std::vector<QueryRule> rules;
    std::set<std::size_t> replySizes;
    bool complete = false;
};

RuleWalk WalkRules(const std::string& port)
{
    RuleWalk walk;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::string previous;
    for (int step = 0; step < 128; ++step) {
        std::string req{'\x80', '\0', '\0', static_cast<char>(previous.size() + 6), '\x04'};
        req += previous;
        req.push_back('\0');
        std::string reply;
        // darkplaces drops queries that come too fast, so allow a few tries.
        for (int attempt = 0; attempt < 4 && reply.empty(); ++attempt) {
            ::send(fd, req.data(), req.size(), 0);
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, 1000) <= 0)
                continue;
            char buf[2048];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n >= 5 && static_cast<unsigned char>(buf[4]) == 0x85)
                reply.assign(buf, static_cast<std::size_t>(n));
        }
        if (reply.empty())
            break;
        walk.replySizes.insert(reply.size());
        if (reply.size() == 5) {
            walk.complete = true;
            break;
        }
        const std::size_t nameEnd = reply.find('\0', 5);
        const std::size_t valueEnd = nameEnd == std::string::npos ? nameEnd : reply.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        walk.rules.push_back({reply.substr(5, nameEnd - 5), reply.substr(nameEnd + 1, valueEnd - nameEnd - 1)});
        previous = walk.rules.back().name;
    }
    ::close(fd);
    return walk;
}

// qstat's reading of one server (its XML output).
struct QstatPlayer {
    std::string name, address, skin;
    int score = 0, time = 0, shirt = -1, pants = -1, ping = -1;
};
struct QstatServer {
    bool ran = false;
    std::string status, name, map;
    int numPlayers = -1, maxPlayers = -1, maxSpectators = -1;
    std::vector<QueryRule> rules;
    std::map<int, QstatPlayer> players;
};

QstatServer RunQstat(const Peer& p, bool withRules)
{
    QstatServer out;
    QProcess proc;
    QStringList args{"-xml", "-ncn", "-ts", "-pa", "-P"};
    if (withRules)
        args << "-R";
    args << QString("-") + p.qstatType << QString::fromStdString("127.0.0.1:" + PortOf(p));
    proc.start("quakestat", args);
    if (!proc.waitForFinished(20000) || proc.exitStatus() != QProcess::NormalExit) {
        proc.kill();
        proc.waitForFinished(2000);
        return out;
    }
    out.ran = true;
    QXmlStreamReader xml(proc.readAllStandardOutput());
    QstatPlayer* player = nullptr;
    int playerNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("player")) {
            player = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QString tag = xml.name().toString();
        const auto attr = [&](const char* a) { return xml.attributes().value(QLatin1String(a)).toString(); };
        if (tag == "server") {
            out.status = attr("status").toStdString();
        } else if (tag == "player") {
            playerNumber = attr("number").toInt();
            player = &out.players[playerNumber];
        } else if (tag == "rule") {
            const std::string name = attr("name").toStdString();
            out.rules.push_back({name, xml.readElementText().toLatin1().toStdString()});
        } else if (tag == "color" && player) {
            const bool shirt = attr("for") == "shirt";
            (shirt ? player->shirt : player->pants) = xml.readElementText().toInt();
        } else if (player) {
            const QString text = xml.readElementText();
            if (tag == "name")
                player->name = text.toLatin1().toStdString();
            else if (tag == "address")
                player->address = text.toStdString();
            else if (tag == "score")
                player->score = text.toInt();
            else if (tag == "time")
                player->time = text.toInt();
            else if (tag == "ping")
                player->ping = text.toInt();
            else if (tag == "skin")
                player->skin = text.toLatin1().toStdString();
        } else if (tag == "name") {
            out.name = xml.readElementText().toLatin1().toStdString();
        } else if (tag == "map") {
            out.map = xml.readElementText().toStdString();
        } else if (tag == "numplayers") {
            out.numPlayers = xml.readElementText().toInt();
        } else if (tag == "maxspectators") {
            out.maxSpectators = xml.readElementText().toInt();
        } else if (tag == "maxplayers") {
            out.maxPlayers = xml.readElementText().toInt();
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

// Real QuakeWorld servers put a blank between every field of a player line,
// also before the quoted name and skin: a reader that wants the quote right
// after the ping loses every player.
TEST(QuakeWorldPeer, ReadsStatusAndTheConnectedPlayer)
{
    REQUIRE_PEER(kQw);
    const ClanServer s = Ask(kQw, QUERY_QUAKEWORLD);
    EXPECT_EQ(s.m_strName, "Loopback QW");
    EXPECT_EQ(s.m_strMap, "start");
    EXPECT_EQ(s.m_nMaxPlayers, 8);
    EXPECT_NE(s.m_nPing, 9999);
    ASSERT_GE(s.m_nPlayers, 1);
    EXPECT_EQ(s.m_nPlayers, static_cast<int>(s.m_players.size()));
    EXPECT_EQ(s.m_strPlayers, std::to_string(s.m_nPlayers) + "/8");
    const ClanMember* tester = FindPlayer(s, "Tester");
    ASSERT_NE(tester, nullptr) << "the connected QuakeWorld player is missing";
    EXPECT_EQ(tester->m_nTopColor, 4);
    EXPECT_EQ(tester->m_nBottomColor, 12);
    EXPECT_GT(tester->m_nNumber, 0); // a user id, not a slot index
    // Every server-info key but the three the record has fields for is a rule.
    EXPECT_TRUE(std::any_of(s.m_rules.begin(), s.m_rules.end(),
                            [](const std::string& r) { return r.rfind("*version=MVDSV", 0) == 0; }));
    for (const std::string& r : s.m_rules) {
        EXPECT_NE(r.rfind("hostname=", 0), 0u) << r;
        EXPECT_NE(r.rfind("map=", 0), 0u) << r;
    }
}

class NetQuakePeer : public ::testing::TestWithParam<Peer> { };

// Name, map, counts, the connected player with colours and address, and the
// whole rule walk (darkplaces: twenty rules, one reply 33 bytes long).
TEST_P(NetQuakePeer, ReadsInfoPlayersAndTheWholeRuleWalk)
{
    const Peer& p = GetParam();
    REQUIRE_PEER(p);
    FreshSlot slot(p);
    ASSERT_TRUE(slot.ok()) << "could not take a player slot";
    const ClanServer s = Ask(p, QUERY_QUAKE);
    EXPECT_EQ(s.m_strName, p.name);
    EXPECT_EQ(s.m_strMap, "start");
    EXPECT_EQ(s.m_nMaxPlayers, 8);
    EXPECT_NE(s.m_nPing, 9999);
    ASSERT_GE(s.m_nPlayers, 1);
    EXPECT_EQ(s.m_strPlayers, std::to_string(s.m_nPlayers) + "/8");
    const ClanMember* guy = FindPlayer(s, p.player);
    ASSERT_NE(guy, nullptr) << "the connected NetQuake player is missing";
    EXPECT_EQ(guy->m_nTopColor, p.top);
    EXPECT_EQ(guy->m_nBottomColor, p.bottom);
    EXPECT_EQ(guy->m_strEmail.rfind("127.0.0.1:", 0), 0u) << guy->m_strEmail;

    const RuleWalk walk = WalkRules(PortOf(p));
    ASSERT_TRUE(walk.complete) << "the reference rule walk did not reach the end marker";
    if (std::string(p.key) == "dp") {
        EXPECT_EQ(walk.rules.size(), 20u);
        EXPECT_TRUE(walk.replySizes.count(33)) << "no 33-byte rule reply";
    }
    EXPECT_EQ(s.m_rules, RuleTexts(walk.rules, QUERY_QUAKE));
}

INSTANTIATE_TEST_SUITE_P(Servers, NetQuakePeer, ::testing::Values(kNq, kDp),
                         [](const auto& info) { return std::string(info.param.key); });

// The status datagrams a QuakeWorld server sends for one request, as the
// reference: whatever arrives within half a second.
std::vector<std::string> StatusDatagrams(const std::string& port)
{
    std::vector<std::string> out;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = QuakeWorldStatusRequest();
    sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    for (int i = 0; i < 20; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 500) <= 0)
            break;
        char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0)
            out.emplace_back(buf, std::size_t(n));
    }
    close(fd);
    return out;
}

// A full 32-slot mvdsv with long player names answers in more than one
// datagram; the engine reads every player of every part, in both jobs.
TEST(BusyQuakeWorldPeer, ReadsAllThirtyTwoPlayers)
{
    REQUIRE_PEER(kQwBusy);
    const auto datagrams = StatusDatagrams(PortOf(kQwBusy));
    ASSERT_FALSE(datagrams.empty());
    std::size_t lines = 0;
    for (const auto& d : datagrams)
        lines += std::size_t(std::count(d.begin(), d.end(), '\n'));
    std::cout << "[ info ] the busy server answers in " << datagrams.size() << " datagram(s) of";
    for (const auto& d : datagrams)
        std::cout << " " << d.size();
    std::cout << " bytes\n";
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many-server job" : "one-server job");
        ClanServer s = test::LoopbackServer(PortOf(kQwBusy));
        QueryEngine engine;
        ASSERT_EQ(test::AskOneServer(engine, s, QUERY_QUAKEWORLD, many), 0);
        EXPECT_EQ(s.m_strName, "Loopback QW");
        EXPECT_EQ(s.m_nMaxPlayers, 32);
        ASSERT_EQ(s.m_players.size(), 32u);
        EXPECT_EQ(s.m_players.size(), lines - 1); // every player line of every datagram
        std::set<std::string> names;
        for (const ClanMember& m : s.m_players)
            names.insert(m.m_strName);
        EXPECT_EQ(names.size(), 32u);
        for (int i = 0; i < 32; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "a rather long player name %02d", i);
            EXPECT_TRUE(names.count(name)) << name;
        }
    }
}

// Several NetQuake players at once: the engine asks them a few at a time
// and gets each exactly once. A NetQuake server keeps one connection per address, so each connector sends
// from its own loopback address (127.0.0.11, .12, ...; all of 127/8 is this
// machine).
// darkplaces answers about one player request a second per address (the
// engine then asks one at a time) and keeps a killed connector's slot a
// while, so its check runs on a darkplaces of its own.
class WindowedPlayersPeer : public testing::TestWithParam<Peer> { };

TEST_P(WindowedPlayersPeer, EveryPlayerOnceWhenAskedAFewAtATime)
{
    const Peer& p = GetParam();
    REQUIRE_PEER(p);
    // Runs the connector tool with its socket bound to the given source address.
    const QString wrapper = QStringLiteral("import socket, sys, runpy\n"
                                           "source = sys.argv.pop(2)\n"
                                           "base = socket.socket\n"
                                           "class Bound(base):\n"
                                           "    def __init__(self, *a, **k):\n"
                                           "        super().__init__(*a, **k)\n"
                                           "        self.bind((source, 0))\n"
                                           "socket.socket = Bound\n"
                                           "sys.argv = sys.argv[1:]\n"
                                           "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many-server job" : "one-server job");
        // Fresh slots for each job: darkplaces drops a connection that only
        // listens after about ten seconds.
        std::vector<std::unique_ptr<QProcess>> held;
        std::vector<std::string> wanted;
        // Three per job: a killed connector's slot stays taken a while, and
        // the servers have eight.
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(p.key) + (many ? "Many" : "One") + std::to_string(i);
            auto proc = std::make_unique<QProcess>();
            proc->setProcessChannelMode(QProcess::MergedChannels);
            proc->start("python3",
                        {"-c", wrapper, TARVIK_SOURCE_DIR "/tests/peers/tools/nqconnect.py",
                         QString("127.0.0.%1").arg((many ? 21 : 11) + i), QString::fromStdString(PortOf(p)),
                         QString::fromStdString(name), "20"});
            QByteArray out;
            for (int t = 0; t < 30 && !out.contains("session port"); ++t) { // at most ~3 s
                proc->waitForReadyRead(100);
                out += proc->readAll();
                if (proc->state() == QProcess::NotRunning)
                    break;
            }
            if (out.contains("session port"))
                wanted.push_back(name);
            held.push_back(std::move(proc));
        }
        ASSERT_GE(wanted.size(), 2u) << "could not take enough player slots";
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // listed once named
        ClanServer s = test::LoopbackServer(PortOf(p));
        QueryEngine engine;
        ASSERT_EQ(test::AskOneServer(engine, s, p.kind, many), 0);
        ASSERT_EQ(s.m_strName, p.name);
        // Each slot the server counts answered once: none lost, none twice.
        EXPECT_EQ(int(s.m_players.size()), s.m_nPlayers);
        std::set<int> numbers;
        for (const ClanMember& m : s.m_players)
            EXPECT_TRUE(numbers.insert(m.m_nNumber).second) << "player " << m.m_nNumber << " twice";
        std::string listed;
        for (const ClanMember& m : s.m_players)
            listed += " [" + std::to_string(m.m_nNumber) + " " + m.m_strName + "]";
        for (const std::string& name : wanted)
            EXPECT_NE(FindPlayer(s, name), nullptr) << name << " not among" << listed;
        for (auto& proc : held) {
            proc->kill();
            proc->waitForFinished(2000);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowedPlayersPeer, ::testing::Values(kNq, kDpMany),
                         [](const testing::TestParamInfo<Peer>& info) { return std::string(info.param.key); });

// The refresh's way (each kind in turn) and the all-at-once way find the same
// kind and name for every real server, in the engine and in tarvik-cli.
TEST(PeerKinds, AutoAndAnyAgree)
{
    std::vector<Peer> up;
    for (const Peer& p : {kQw, kNq, kDp})
        if (Unavailable(p).empty())
            up.push_back(p);
    if (up.empty())
        GTEST_SKIP() << "no peer is up";
    for (bool allAtOnce : {false, true}) {
        // darkplaces answers only about one server-info request per address
        // every few hundred milliseconds and drops the rest; let the previous
        // job's requests age out so each job starts on a quiet server.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::vector<QueryTask> tasks(up.size());
        for (std::size_t i = 0; i < up.size(); ++i) {
            tasks[i].server.m_strIP = "127.0.0.1";
            tasks[i].server.m_strPort = PortOf(up[i]);
            tasks[i].kinds = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};
            tasks[i].allAtOnce = allAtOnce;
        }
        QueryEngine engine;
        ASSERT_EQ(engine.QueryServers(tasks), 0);
        for (std::size_t i = 0; i < up.size(); ++i) {
            EXPECT_TRUE(tasks[i].finished);
            EXPECT_EQ(tasks[i].kind, up[i].kind) << up[i].key << (allAtOnce ? " any" : " auto");
            EXPECT_EQ(tasks[i].server.m_strName, up[i].name) << up[i].key;
        }
    }

    std::this_thread::sleep_for(std::chrono::seconds(2));
    QStringList args{"query", "--json", "--kind", "any"};
    for (const Peer& p : up)
        args << QString::fromStdString("127.0.0.1:" + PortOf(p));
    QProcess cli;
    cli.start(TARVIK_CLI, args);
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(up.size()));
    for (std::size_t i = 0; i < up.size(); ++i) {
        const QJsonObject row = rows.at(static_cast<qsizetype>(i)).toObject();
        EXPECT_EQ(row.value("name").toString().toStdString(), up[i].name);
        EXPECT_EQ(row.value("kind").toString().toStdString(), up[i].kind == QUERY_QUAKEWORLD ? "quakeworld" : "quake");
        EXPECT_EQ(row.value("server").toString().toStdString(), "127.0.0.1:" + PortOf(up[i]));
    }
}

class AgreesWithQstat : public ::testing::TestWithParam<Peer> { };

// Every field that both programs report is the same; connect times may have
// moved on between the two queries.
TEST_P(AgreesWithQstat, OnEveryFieldBothReport)
{
    const Peer& p = GetParam();
    REQUIRE_PEER(p);
    const bool dp = std::string(p.key) == "dp";
    FreshSlot slot(p);
    ASSERT_TRUE(slot.ok()) << "could not take a player slot";
    // qstat overflows a buffer on darkplaces' 33-byte rule reply and dies, so
    // it is asked for darkplaces' players only; the rules are checked above.
    const QstatServer q = RunQstat(p, !dp);
    if (!q.ran)
        GTEST_SKIP() << "quakestat did not run";
    const ClanServer s = Ask(p, p.kind);
    ASSERT_EQ(q.status, "UP");
    EXPECT_EQ(s.m_strName, q.name);
    EXPECT_EQ(s.m_strMap, q.map);
    EXPECT_EQ(s.m_nMaxPlayers, q.maxPlayers);
    EXPECT_EQ(s.m_nPlayers, q.numPlayers);
    ASSERT_EQ(s.m_players.size(), q.players.size());
    for (const ClanMember& m : s.m_players) {
        SCOPED_TRACE(m.m_strName);
        ASSERT_TRUE(q.players.count(m.m_nNumber)) << "qstat has no player " << m.m_nNumber;
        const QstatPlayer& qp = q.players.at(m.m_nNumber);
        EXPECT_EQ(m.m_strName, qp.name);
        EXPECT_EQ(m.m_nFrags, qp.score);
        EXPECT_EQ(m.m_nTopColor, qp.shirt);
        EXPECT_EQ(m.m_nBottomColor, qp.pants);
        if (p.kind == QUERY_QUAKEWORLD) {
            EXPECT_EQ(m.m_nPing, qp.ping);
            EXPECT_EQ(m.m_strSkin, qp.skin);
            EXPECT_NEAR(m.m_nTime, qp.time, 60); // the server counts whole minutes
        } else {
            EXPECT_EQ(m.m_strEmail, qp.address);
            EXPECT_NEAR(m.m_nTime, qp.time, 10);
        }
    }
    if (dp)
        return;
    // Ours lists a QuakeWorld server's rules in reverse and leaves out a Quake
    // server's default rules; otherwise the same texts.
    std::vector<QueryRule> theirs = q.rules;
    if (p.kind == QUERY_QUAKEWORLD) {
        std::reverse(theirs.begin(), theirs.end());
        // qstat lifts "maxspectators" out of the rules into a field of its own.
        std::vector<std::string> ours;
        for (const std::string& r : s.m_rules)
            if (r.rfind("maxspectators=", 0) == 0)
                EXPECT_EQ(r, "maxspectators=" + std::to_string(q.maxSpectators));
            else
                ours.push_back(r);
        EXPECT_EQ(ours, RuleTexts(theirs, QUERY_QUAKEWORLD));
    } else {
        EXPECT_EQ(s.m_rules, RuleTexts(theirs, QUERY_QUAKE));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, AgreesWithQstat, ::testing::Values(kQw, kNq, kDp),
                         [](const auto& info) { return std::string(info.param.key); });

} // namespace
} // namespace tarvik
