// Master-server replies byte by byte, and whole master queries against the
// simulator's masters on loopback (several datagrams, duplicates across
// masters, silent and faulty masters, the cap).

#include "net/master_query.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

using namespace std::string_literals;

// The literal is split before the d because a hex escape takes every hex digit that follows:
// "\xFFd" would be read as one oversized escape. The getservers header needs no split, since g is
// not a hex digit.
const std::string kQw = "\xFF\xFF\xFF\xFF"
                        "d\n"s;
const std::string kDp = "\xFF\xFF\xFF\xFFgetserversResponse"s;
// The s suffix keeps the three zero bytes; built from a plain C string, the text would stop at the
// first one. With them the mark is 7 bytes long, the same as a backslash and a 6-byte entry.
const std::string kEot = "\\EOT\0\0\0"s;

// 6 bytes of a.b.c.d:port.
std::string Six(int a, int b, int c, int d, int port)
{
    // The port goes high byte first: 27500 is 0x6B6C, so the last two bytes are 6B 6C.
    return std::string{char(a), char(b), char(c), char(d), char(port >> 8), char(port & 0xFF)};
}

std::vector<std::string> Texts(const std::vector<MasterEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(EntryText(e));
    return out;
}

struct ParseCase {
    const char* what;
    MasterKind kind;
    std::string bytes;
    std::vector<std::string> entries;
    bool valid, endMark, malformed;
    // Counts entries that are complete but unusable, with port 0 or address 0. This is separate
    // from malformed, which marks a reply whose bytes don't divide into entries.
    std::size_t skipped;
    // Comes last and has a default, so rows that don't test the limit can leave it out.
    std::size_t cap = kMaxMasterServers;
    // Makes the test framework print the label of a failing row in place of its raw bytes.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }
};

class MasterReplyParsing : public ::testing::TestWithParam<ParseCase> { };

TEST_P(MasterReplyParsing, ReadsWhatTheDatagramHolds)
{
    const ParseCase& c = GetParam();
    std::vector<MasterEntry> out;
    // Both parsers append to out, which starts empty here. That is why the added count can be
    // compared with its size further down.
    const MasterReplyParse r = c.kind == MasterKind::QuakeWorld
        ? ParseQuakeWorldMasterReply(c.bytes.data(), c.bytes.size(), out, c.cap)
        : ParseDarkPlacesMasterReply(c.bytes.data(), c.bytes.size(), out, c.cap);
    EXPECT_EQ(Texts(out), c.entries);
    EXPECT_EQ(r.valid, c.valid);
    EXPECT_EQ(r.endMark, c.endMark);
    EXPECT_EQ(r.malformed, c.malformed);
    EXPECT_EQ(r.skipped, c.skipped);
    EXPECT_EQ(r.added, out.size());
}

const auto Qw = MasterKind::QuakeWorld;
const auto Dp = MasterKind::DarkPlaces;
const std::string kA = Six(192, 168, 1, 2, 27500);
// Mixes the byte values 0 and 255 and uses the highest port, so a parser that treated bytes as
// signed would give wrong numbers.
const std::string kB = Six(10, 0, 0, 255, 65535);

INSTANTIATE_TEST_SUITE_P(
    Table, MasterReplyParsing,
    ::testing::Values(
        ParseCase{
            "qw two entries", Qw, kQw + kA + kB, {"192.168.1.2:27500", "10.0.0.255:65535"}, true, false, false, 0},
        ParseCase{"qw header only", Qw, kQw, {}, true, false, false, 0},
        ParseCase{"qw any byte after d",
                  Qw,
                  "\xFF\xFF\xFF\xFF"
                  "d\0"s
                      + kA,
                  {"192.168.1.2:27500"},
                  true,
                  false,
                  false,
                  0},
        ParseCase{"qw entry cut short", Qw, kQw + kA + kB.substr(0, 4), {"192.168.1.2:27500"}, true, false, true, 0},
        ParseCase{"qw port 0 and address 0 skipped",
                  Qw,
                  kQw + Six(1, 2, 3, 4, 0) + kA + Six(0, 0, 0, 0, 27500),
                  {"192.168.1.2:27500"},
                  true,
                  false,
                  false,
                  2},
        ParseCase{"qw status reply is no list", Qw, "\xFF\xFF\xFF\xFFn\\hostname\\x\n"s, {}, false, false, false, 0},
        ParseCase{"qw too short",
                  Qw,
                  "\xFF\xFF\xFF\xFF"
                  "d"s,
                  {},
                  false,
                  false,
                  false,
                  0},
        ParseCase{"qw no header", Qw, "d\n"s + kA, {}, false, false, false, 0},
        ParseCase{
            "qw cap", Qw, kQw + kA + kB + kA, {"192.168.1.2:27500", "10.0.0.255:65535"}, true, false, false, 0, 2},
        ParseCase{"dp entries and end mark",
                  Dp,
                  kDp + "\\" + kA + "\\" + kB + kEot,
                  {"192.168.1.2:27500", "10.0.0.255:65535"},
                  true,
                  true,
                  false,
                  0},
        ParseCase{"dp first of several datagrams", Dp, kDp + "\\" + kA, {"192.168.1.2:27500"}, true, false, false, 0},
        ParseCase{"dp end mark alone", Dp, kDp + kEot, {}, true, true, false, 0},
        ParseCase{"dp end mark with its zeros cut",
                  Dp,
                  kDp + "\\" + kA + "\\EOT"s,
                  {"192.168.1.2:27500"},
                  true,
                  true,
                  false,
                  0},
        ParseCase{"dp entry cut short",
                  Dp,
                  kDp + "\\" + kA + "\\" + kB.substr(0, 5),
                  {"192.168.1.2:27500"},
                  true,
                  false,
                  true,
                  0},
        ParseCase{
            "dp separator missing", Dp, kDp + "\\" + kA + "/" + kB + kEot, {"192.168.1.2:27500"}, true, false, true, 0},
        ParseCase{"dp entry with backslash bytes",
                  Dp,
                  kDp + "\\" + Six(92, 92, 92, 92, 0x5C5C) + kEot,
                  {"92.92.92.92:23644"},
                  true,
                  true,
                  false,
                  0},
        ParseCase{"dp port 0 skipped",
                  Dp,
                  kDp + "\\" + Six(1, 2, 3, 4, 0) + "\\" + kA + kEot,
                  {"192.168.1.2:27500"},
                  true,
                  true,
                  false,
                  1},
        ParseCase{"dp wrong name", Dp, "\xFF\xFF\xFF\xFFgetserversExtResponse\\"s + kA, {}, false, false, false, 0},
        ParseCase{"dp cap", Dp, kDp + "\\" + kA + "\\" + kB + kEot, {"192.168.1.2:27500"}, true, true, false, 0, 1}),
    [](const auto& info) {
        // Test names may hold just letters, digits and underscores, so "qw port 0" becomes
        // "qw_port_0". Labels must stay different after this change, because names within a suite
        // have to be unique.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(MasterReplyParsing, NoBytesAtAll)
{
    std::vector<MasterEntry> out;
    // A null pointer with length 0 must be turned down by the length check, before any byte is
    // read.
    EXPECT_FALSE(ParseQuakeWorldMasterReply(nullptr, 0, out).valid);
    EXPECT_FALSE(ParseDarkPlacesMasterReply(nullptr, 0, out).valid);
    EXPECT_TRUE(out.empty());
}

TEST(MasterRequests, Bytes)
{
    EXPECT_EQ(QuakeWorldMasterRequest(), "c\n");
    // Called without arguments, so this also fixes the default game and protocol. Unlike the
    // QuakeWorld request, it starts with four 0xFF bytes.
    EXPECT_EQ(DarkPlacesMasterRequest(), "\xFF\xFF\xFF\xFFgetservers DarkPlaces-Quake 3 empty full"s);
}

TEST(MasterServerUnion, FirstSeenOrderWithoutDuplicatesUpToTheLimit)
{
    MasterServerUnion u(3);
    // a and b differ just in the port, a and c just in the address, so a comparison that ignored
    // either part would drop b or c as a duplicate.
    const MasterEntry a{0x0100007F, 27500}, b{0x0100007F, 27501}, c{0x0200007F, 27500}, d{0x0300007F, 1};
    EXPECT_TRUE(u.Add(a, 0));
    EXPECT_TRUE(u.Add(b, 1));
    EXPECT_FALSE(u.Add(a, 1)); // the same server from another master
    EXPECT_TRUE(u.Add(c, 1));
    // Three servers fill the limit of three, but the union is not yet called full. It becomes full
    // when d, a fourth different server, is turned away, so a list that fits exactly is not
    // reported as cut.
    EXPECT_FALSE(u.Full());
    EXPECT_FALSE(u.Add(d, 0));
    EXPECT_TRUE(u.Full());
    ASSERT_EQ(u.Servers().size(), 3u);
    // The server a was also offered by master 1, but the master that named it first is the one
    // recorded.
    EXPECT_EQ(u.Servers()[0].master, 0u);
    EXPECT_EQ(u.Servers()[1].entry, b);
    EXPECT_EQ(u.Servers()[2].entry, c);
}

TEST(MasterAddresses, SplitAndDefaults)
{
    std::string host;
    std::uint16_t port = 0;
    EXPECT_TRUE(SplitMasterAddress("master.example:27001", MasterKind::QuakeWorld, host, port));
    EXPECT_EQ(host, "master.example");
    EXPECT_EQ(port, 27001);
    EXPECT_TRUE(SplitMasterAddress("master.example", MasterKind::DarkPlaces, host, port));
    // No port was given, so the default for the DarkPlaces kind is filled in.
    EXPECT_EQ(port, 27950);
    // In turn: nothing at all, no host, no port after the colon, port 0, a port one above the
    // 16-bit range, trailing letters, and a negative number.
    for (const char* bad : {"", ":27000", "m:", "m:0", "m:65536", "m:12a", "m:-1"})
        EXPECT_FALSE(SplitMasterAddress(bad, MasterKind::QuakeWorld, host, port)) << bad;
    // Commas, semicolons, blanks, tabs and line ends all separate, and runs of them produce no
    // empty names.
    EXPECT_EQ(SplitMasterList(" a:1, b:2;c:3\n\td "), (std::vector<std::string>{"a:1", "b:2", "c:3", "d"}));
}

// ---- whole queries against simulated masters ---------------------------------

sim::SimServerConfig Master(sim::SimKind kind, std::vector<std::string> list, int perDatagram = 200)
{
    sim::SimServerConfig m;
    m.kind = kind;
    m.list = std::move(list);
    // The reply then holds the given list without the simulator's own servers, so tests can
    // compare it exactly. With the default of 200 servers per datagram, the short lists here fit
    // in one.
    m.listOwn = false;
    m.perDatagram = perDatagram;
    return m;
}

class MasterQueryTest : public ::testing::Test {
protected:
    sim::Simulator sim;
    std::vector<std::string> addresses;

    // Starts the servers in the given order, so index i in addresses, in sim.Ports() and in the
    // query's masters means the same server. Call it once per test, since addresses are appended.
    void Start(const std::vector<sim::SimServerConfig>& servers)
    {
        std::string error;
        ASSERT_TRUE(sim.Start(servers, error)) << error;
        for (auto port : sim.Ports())
            addresses.push_back("127.0.0.1:" + std::to_string(port));
    }
    static std::vector<std::string> Listed(const MasterQueryResult& r)
    {
        std::vector<std::string> out;
        for (const auto& s : r.servers)
            out.push_back(EntryText(s.entry));
        return out;
    }
};

TEST_F(MasterQueryTest, UnionOfSeveralMastersWithASilentOneNamed)
{
    // Its list holds a server that no other master has, so an answer from it would show up in the
    // union.
    sim::SimServerConfig silent = Master(sim::SimKind::QuakeWorldMaster, {"127.0.0.9:1"});
    silent.faults.silent = true;
    Start({Master(sim::SimKind::QuakeWorldMaster, {"127.0.0.2:27500", "127.0.0.3:27500", "127.0.0.4:27500"}, 2), silent,
           Master(sim::SimKind::QuakeWorldMaster, {"127.0.0.3:27500", "127.0.0.5:27500", "127.0.0.2:27500"}, 1)});
    MasterQueryOptions options;
    options.timeoutMs = 600;
    const MasterQueryResult r = QueryMasters(addresses, options);
    // The first master's three, then the new one of the third.
    auto listed = Listed(r);
    // Replies of the first and third master can interleave, so the order is checked just for the
    // first server and the rest is compared after sorting.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 1),
              std::vector<std::string>{"127.0.0.2:27500"});
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"127.0.0.2:27500", "127.0.0.3:27500", "127.0.0.4:27500", "127.0.0.5:27500"}));
    ASSERT_EQ(r.masters.size(), 3u);
    EXPECT_TRUE(r.masters[0].answered);
    // Counts what this master listed, duplicates of other masters included: 3 here and 3 for the
    // third master, while the union holds 4.
    EXPECT_EQ(r.masters[0].servers, 3u);
    EXPECT_FALSE(r.masters[1].answered);
    EXPECT_EQ(r.masters[1].error, "no answer within 600 ms");
    EXPECT_TRUE(r.masters[2].answered);
    EXPECT_EQ(r.masters[2].servers, 3u);
    EXPECT_TRUE(r.AnyAnswered());
    // Only the master that failed appears, with its address and reason; the ones that answered are
    // left out.
    EXPECT_EQ(r.SilentMastersText(), addresses[1] + " (no answer within 600 ms)");
    EXPECT_FALSE(r.capped);
    // the silent master was asked twice (the second request in case the first was lost)
    int asked = 0;
    for (const auto& q : sim.Requests())
        asked += q.server == 1 ? 1 : 0;
    EXPECT_EQ(asked, 2);
}

TEST_F(MasterQueryTest, DarkPlacesMasterOverManyDatagramsAndItsRequest)
{
    std::vector<std::string> list;
    for (int i = 1; i <= 50; ++i)
        list.push_back("127.0.1." + std::to_string(i) + ":26000");
    // 50 servers at 7 per datagram make 8 datagrams: seven full ones and a last one with a single
    // server.
    Start({Master(sim::SimKind::DarkPlacesMaster, list, 7)});
    MasterQueryOptions options;
    options.kind = MasterKind::DarkPlaces;
    const MasterQueryResult r = QueryMasters(addresses, options);
    // Compared without sorting: there is one master, and the servers must come out in the order it
    // sent them.
    EXPECT_EQ(Listed(r), list);
    EXPECT_TRUE(r.masters[0].answered);
    const auto requests = sim.Requests();
    // A master that answers is asked once; the second request goes to those that stay silent.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, DarkPlacesMasterRequest("DarkPlaces-Quake", 3));
}

struct FaultCase {
    const char* what;
    sim::SimKind kind;
    sim::SimFaults faults;
    // The servers that must survive the fault, in list order; empty when no reply may count.
    std::vector<std::string> expected; // of the list 127.0.0.2, .3, .4 (port 27500)
    bool answered;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }
};

// The fixture already is a Test, so just the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MasterFaults : public MasterQueryTest, public ::testing::WithParamInterface<FaultCase> { };

sim::SimFaults Faults(bool truncate, bool garbage, bool duplicate, bool otherSource, bool closed = false)
{
    sim::SimFaults f;
    f.truncate = truncate;
    f.garbage = garbage;
    f.duplicate = duplicate;
    f.otherSource = otherSource;
    f.closed = closed;
    return f;
}

TEST_P(MasterFaults, FaultyRepliesNeverAddJunk)
{
    const FaultCase& c = GetParam();
    // Three servers at two per datagram give two datagrams, so a fault can spoil one part of the
    // reply and leave the other usable.
    sim::SimServerConfig m = Master(c.kind, {"127.0.0.2:27500", "127.0.0.3:27500", "127.0.0.4:27500"}, 2);
    m.faults = c.faults;
    Start({m});
    MasterQueryOptions options;
    options.kind = c.kind == sim::SimKind::QuakeWorldMaster ? MasterKind::QuakeWorld : MasterKind::DarkPlaces;
    options.timeoutMs = 500;
    const MasterQueryResult r = QueryMasters(addresses, options);
    EXPECT_EQ(Listed(r), c.expected);
    EXPECT_EQ(r.masters[0].answered, c.answered) << r.masters[0].error;
    EXPECT_EQ(r.AnyAnswered(), c.answered);
}

const std::vector<std::string> kAll = {"127.0.0.2:27500", "127.0.0.3:27500", "127.0.0.4:27500"};

INSTANTIATE_TEST_SUITE_P(
    Table, MasterFaults,
    ::testing::Values(
        FaultCase{"qw_truncated",
                  sim::SimKind::QuakeWorldMaster,
                  Faults(true, false, false, false),
                  {"127.0.0.2:27500", "127.0.0.3:27500"},
                  true},
        FaultCase{"dp_truncated",
                  sim::SimKind::DarkPlacesMaster,
                  Faults(true, false, false, false),
                  {"127.0.0.2:27500", "127.0.0.3:27500"},
                  true},
        FaultCase{"qw_garbage", sim::SimKind::QuakeWorldMaster, Faults(false, true, false, false), kAll, true},
        FaultCase{"dp_garbage", sim::SimKind::DarkPlacesMaster, Faults(false, true, false, false), kAll, true},
        FaultCase{"qw_duplicate", sim::SimKind::QuakeWorldMaster, Faults(false, false, true, false), kAll, true},
        FaultCase{"dp_duplicate", sim::SimKind::DarkPlacesMaster, Faults(false, false, true, false), kAll, true},
        // replies from a port that was not asked never count
        FaultCase{"qw_unasked_source", sim::SimKind::QuakeWorldMaster, Faults(false, false, false, true), {}, false},
        FaultCase{"dp_unasked_source", sim::SimKind::DarkPlacesMaster, Faults(false, false, false, true), {}, false},
        FaultCase{"qw_refused", sim::SimKind::QuakeWorldMaster, Faults(false, false, false, false, true), {}, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MasterQueryTest, AnEndlessStreamStopsAtTheCap)
{
    sim::SimServerConfig endless = Master(sim::SimKind::DarkPlacesMaster, {});
    endless.faults.endless = true;
    Start({endless, Master(sim::SimKind::DarkPlacesMaster, {"127.0.0.2:26000"})});
    MasterQueryOptions options;
    options.kind = MasterKind::DarkPlaces;
    // Long enough for the cap to be reached first; the next test covers the opposite case, where
    // time runs out.
    options.timeoutMs = 2000;
    options.maxServers = 1000;
    const MasterQueryResult r = QueryMasters(addresses, options);
    EXPECT_TRUE(r.capped);
    // Exactly the limit, even though the stream goes on: entries beyond it are dropped, not added
    // with the rest of their datagram.
    EXPECT_EQ(r.servers.size(), 1000u);
    EXPECT_TRUE(r.masters[0].answered);
}

TEST_F(MasterQueryTest, AnEndlessStreamStopsAtTheTimeOut)
{
    // One server per datagram, so the number of servers received can't exceed the number of
    // datagrams read. The upper bound below depends on this.
    sim::SimServerConfig endless = Master(sim::SimKind::QuakeWorldMaster, {}, 1);
    endless.faults.endless = true;
    Start({endless});
    MasterQueryOptions options;
    options.timeoutMs = 300;
    const MasterQueryResult r = QueryMasters(addresses, options);
    EXPECT_FALSE(r.capped);
    // A loose lower bound, because how many datagrams arrive in 300 ms depends on the machine.
    EXPECT_GT(r.servers.size(), 10u);
    EXPECT_LE(r.servers.size(), kMaxMasterDatagrams);
    EXPECT_TRUE(r.masters[0].answered);
}

TEST_F(MasterQueryTest, BadAndUnresolvableMastersAreNamed)
{
    MasterQueryOptions options;
    options.timeoutMs = 300;
    // The .invalid domain is reserved and never resolves, and port 0 fails the address check. Both
    // masters still get an entry, in the order given, so each failure can be told with its own
    // reason.
    const MasterQueryResult r = QueryMasters(
        {"unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid:27000", "127.0.0.1:0"},
        options);
    ASSERT_EQ(r.masters.size(), 2u);
    EXPECT_EQ(r.masters[0].error, "host not found");
    EXPECT_EQ(r.masters[1].error, "not a host:port");
    EXPECT_FALSE(r.AnyAnswered());
    EXPECT_TRUE(r.servers.empty());
}

// ---- the simulator learns servers from heartbeats ---------------------------------

class Sender {
public:
    // Binds to loopback with port 0, which lets the system pick a free port, and then reads the
    // chosen port back. Sending and receiving share this one socket, so the address a master
    // learns from a datagram is the one Address() returns.
    Sender()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Receiving gives up after 1 s, so a reply that doesn't come fails the test and doesn't
        // hang it.
        timeval tv{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Sender() { ::close(m_fd); }
    void Send(std::uint16_t port, const std::string& bytes)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    std::string Receive()
    {
        char buf[2048];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        // A time-out or error (-1) and an empty datagram (0) both give an empty string.
        return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Waits (bounded) until the master has learned count servers.
std::vector<std::string> LearnedAfter(const sim::Simulator& sim, std::size_t master, std::size_t count)
{
    // Looks up to 100 times with 10 ms between, about 1 s in all. It compares for an exact count,
    // so it can wait for a removal as well as for a new server. On a time-out the caller gets the
    // list as it stands and its own check fails.
    for (int i = 0; i < 100 && sim.Learned(master).size() != count; ++i)
        usleep(10000);
    return sim.Learned(master);
}

TEST_F(MasterQueryTest, QuakeWorldHeartbeatsRegisterAndShutdownsRemove)
{
    // One server is listed from the start, so the test can tell configured servers from learned
    // ones.
    Start({Master(sim::SimKind::QuakeWorldMaster, {"127.0.0.2:27500"})});
    Sender server;
    server.Send(sim.Ports()[0], "a\n1\n0\n");
    // The heartbeat carries no address; the master takes it from where the datagram came from.
    EXPECT_EQ(LearnedAfter(sim, 0, 1), std::vector<std::string>{server.Address()});
    const MasterQueryResult r = QueryMasters(addresses, {});
    // The configured server comes first and the learned one after it.
    EXPECT_EQ(Listed(r), (std::vector<std::string>{"127.0.0.2:27500", server.Address()}));
    // Sent from the same socket as the heartbeat, so it removes the entry registered under that
    // address.
    server.Send(sim.Ports()[0], "C\n");
    EXPECT_TRUE(LearnedAfter(sim, 0, 0).empty());
}

TEST_F(MasterQueryTest, DarkPlacesHeartbeatNeedsTheChallengeBack)
{
    Start({Master(sim::SimKind::DarkPlacesMaster, {})});
    const std::uint16_t port = sim.Ports()[0];
    Sender server;
    server.Send(port, "\xFF\xFF\xFF\xFFheartbeat DarkPlaces\n"s);
    const std::string getinfo = server.Receive();
    const std::string prefix = "\xFF\xFF\xFF\xFFgetinfo "s;
    // An ASSERT, because taking the part after the prefix from a shorter or empty reply would
    // throw.
    ASSERT_EQ(getinfo.compare(0, prefix.size(), prefix), 0) << getinfo;
    const std::string challenge = getinfo.substr(prefix.size());
    // a wrong challenge is not enough
    server.Send(port, "\xFF\xFF\xFF\xFFinfoResponse\n\\gamename\\DarkPlaces-Quake\\protocol\\3\\challenge\\nope"s);
    // A fixed wait is needed: nothing is expected to change, and LearnedAfter with a count of 0
    // would return at once, before the master had read the datagram.
    usleep(100000);
    EXPECT_TRUE(sim.Learned(0).empty());
    server.Send(port, "\xFF\xFF\xFF\xFFheartbeat DarkPlaces\n"s);
    // a heartbeat while one is waiting gets the same challenge (darkplaces
    // sends one per master setting and answers one of them)
    const std::string again = server.Receive().substr(prefix.size());
    EXPECT_EQ(again, challenge);
    // Another key follows the challenge, so the master has to read the value up to the next
    // backslash and not to the end of the datagram.
    server.Send(port,
                "\xFF\xFF\xFF\xFFinfoResponse\n\\gamename\\DarkPlaces-Quake\\protocol\\3\\challenge\\"s + again
                    + "\\clients\\0");
    EXPECT_EQ(LearnedAfter(sim, 0, 1), std::vector<std::string>{server.Address()});
    MasterQueryOptions options;
    options.kind = MasterKind::DarkPlaces;
    EXPECT_EQ(Listed(QueryMasters(addresses, options)), std::vector<std::string>{server.Address()});
    // The server registered as DarkPlaces-Quake, so a request for a different game must not list
    // it.
    options.game = "Nexuiz";
    EXPECT_TRUE(Listed(QueryMasters(addresses, options)).empty()); // another game's list
}

} // namespace
} // namespace tarvik
