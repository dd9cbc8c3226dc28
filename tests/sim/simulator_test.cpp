// The simulator is the yardstick of the engine's tests, so its own replies
// are checked byte for byte here, and its faults and loss for what they claim.

#include "simulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>

namespace tarvik::sim {
namespace {

using namespace std::string_literals;

// Takes ints so that values from 0x80 up can be written in braces without a narrowing error, and
// zero bytes are kept.
std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v)
        s.push_back(static_cast<char>(b));
    return s;
}

// The fourth byte is the length of the whole datagram: 5 bytes of header, then "QUAKE", a zero and
// the version, 5 + 7 = 12. The s suffix keeps the zero that would otherwise end the string. The
// Hexen II request has two letters more, hence 14.
const std::string kQuakeInfo = Bytes({0x80, 0, 0, 12, 2}) + "QUAKE\0\x03"s;
const std::string kHexenInfo = Bytes({0x80, 0, 0, 14, 2}) + "HEXENII\0\x04"s;
const std::string kStatus = "\xFF\xFF\xFF\xFFstatus\n"s + std::string(9, '\0');

// Asks for the rule after the given one; an empty name asks for the first. The length is the name
// plus 5 bytes of header and the closing zero, so "a" gives 7. It is written into one byte, which
// limits names to 249 characters.
std::string RuleRequest(const std::string& previous)
{
    return Bytes({0x80, 0, 0, static_cast<int>(previous.size() + 6), 4}) + previous + '\0';
}

// One server with values that show up encoding mistakes: a control character in the name, negative
// frags, a player number that differs from its slot, and a time that is not a whole number of
// minutes.
SimServerConfig Sample(SimKind kind)
{
    SimServerConfig s;
    s.kind = kind;
    s.name = "Box";
    s.map = "e1m1";
    s.maxPlayers = 16;
    s.address = "127.0.0.1:26000";
    SimPlayer p;
    p.number = 4;
    p.name = "Te\x01st";
    // Both colours share one byte in the Quake player reply, top in the high half: 4 and 12 become
    // 0x4C.
    p.top = 4;
    p.bottom = 12;
    // Sent as a 32-bit number with the low byte first, -2 becomes FE FF FF FF.
    p.frags = -2;
    // Quake replies carry the seconds, 125; the QuakeWorld line has whole minutes, 2.
    p.time = 125;
    p.ping = 999;
    p.skin = "";
    p.address = "1.2.3.4:5";
    s.players = {p};
    s.rules = {{"a", "1"}, {"bb", "22"}};
    return s;
}

// One request and the datagrams it must produce. An empty list means the server stays silent,
// which is also how a request of the wrong kind is treated.
struct ReplyCase {
    const char* what;
    SimKind kind;
    std::string request;
    std::vector<std::string> replies;
};

// Names the case in test listings and failures.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.what;
}

class Replies : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(Replies, AreByteExact)
{
    const ReplyCase& c = GetParam();
    // Calls the reply builder directly, without sockets, so neither timing nor loss can play a
    // part.
    EXPECT_EQ(BuildReplies(Sample(c.kind), c.request), c.replies);
}

// Expected lengths count the whole datagram. Info is 5 + 16 + 4 + 5 + 3 = 33: header, address,
// name, map, then players, slots and version. The player reply is 5 + 1 + 6 + 12 + 10 = 34. In the
// rules, a zero before a digit is written \000, because an octal escape takes up to three digits
// and a shorter one would swallow the digit that follows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Replies,
    ::testing::Values(
        ReplyCase{"quake info",
                  SimKind::Quake,
                  kQuakeInfo,
                  {Bytes({0x80, 0, 0, 33, 0x83}) + "127.0.0.1:26000\0Box\0e1m1\0\x01\x10\x03"s}},
        ReplyCase{"hexen2 info",
                  SimKind::Hexen2,
                  kHexenInfo,
                  {Bytes({0x80, 0, 0, 33, 0x83}) + "127.0.0.1:26000\0Box\0e1m1\0\x01\x10\x04"s}},
        ReplyCase{"quake ignores the hexen2 request", SimKind::Quake, kHexenInfo, {}},
        ReplyCase{"hexen2 ignores the quake request", SimKind::Hexen2, kQuakeInfo, {}},
        ReplyCase{"quake ignores status", SimKind::Quake, kStatus, {}},
        ReplyCase{"length field must match", SimKind::Quake, Bytes({0x80, 0, 0, 13, 2}) + "QUAKE\0\x03"s, {}},
        ReplyCase{"player 0",
                  SimKind::Quake,
                  Bytes({0x80, 0, 0, 6, 3, 0}),
                  {Bytes({0x80, 0, 0, 34, 0x84, 4}) + "Te\x01st\0"s
                   + Bytes({0x4C, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 125, 0, 0, 0}) + "1.2.3.4:5\0"s}},
        ReplyCase{"empty slot is silent", SimKind::Quake, Bytes({0x80, 0, 0, 6, 3, 1}), {}},
        ReplyCase{"first rule", SimKind::Quake, RuleRequest(""), {Bytes({0x80, 0, 0, 9, 0x85}) + "a\0001\0"s}},
        ReplyCase{"rule after a", SimKind::Hexen2, RuleRequest("a"), {Bytes({0x80, 0, 0, 11, 0x85}) + "bb\00022\0"s}},
        ReplyCase{"end marker", SimKind::Quake, RuleRequest("bb"), {Bytes({0x80, 0, 0, 5, 0x85})}},
        ReplyCase{"unknown rule ends the walk", SimKind::Quake, RuleRequest("zz"), {Bytes({0x80, 0, 0, 5, 0x85})}},
        ReplyCase{"quakeworld status",
                  SimKind::QuakeWorld,
                  kStatus,
                  {"\xFF\xFF\xFF\xFFn\\hostname\\Box\\map\\e1m1\\maxclients\\16\\a\\1\\bb\\22\n"
                   "4 -2 2 999 \"Te\x01st\" \"\" 4 12\n"s}},
        ReplyCase{"quakeworld ignores netquake", SimKind::QuakeWorld, kQuakeInfo, {}},
        ReplyCase{"silent", SimKind::Silent, kQuakeInfo, {}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "player 0" becomes
        // "player_0". The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Like ReplyCase, with the faults that are switched on in the sample server before it is asked.
struct FaultCase {
    const char* what;
    SimKind kind;
    SimFaults faults;
    std::string request;
    std::vector<std::string> replies;
};

// Takes a pointer to the member so that a case switches on exactly one fault and leaves the others
// off.
SimFaults With(bool SimFaults::*field)
{
    SimFaults f;
    f.*field = true;
    return f;
}

TEST(SimulatorFaults, DoWhatTheySay)
{
    // The 28 bytes after the header of a correct info reply, whose length would be 33. The first
    // two cases alter that: 34 with the body whole, and 31 with two bytes cut.
    const std::string info = "127.0.0.1:26000\0Box\0e1m1\0\x01\x10\x03"s;
    // Each fault has its own mark: truncating takes the value from the first rule (9 becomes 7)
    // but leaves the bare 5-byte end marker alone, the odd header has x in place of n, the bad
    // player line lacks the ping, and the cut QuakeWorld answer stops inside a quoted name.
    const FaultCase cases[] = {
        {"wrong length",
         SimKind::Quake,
         With(&SimFaults::wrongLength),
         kQuakeInfo,
         {Bytes({0x80, 0, 0, 34, 0x83}) + info}},
        // The length field follows the cut, so only a reader's bounds checks see it.
        {"truncate info",
         SimKind::Quake,
         With(&SimFaults::truncate),
         kQuakeInfo,
         {Bytes({0x80, 0, 0, 31, 0x83}) + info.substr(0, info.size() - 2)}},
        {"truncate rule",
         SimKind::Quake,
         With(&SimFaults::truncate),
         RuleRequest(""),
         {Bytes({0x80, 0, 0, 7, 0x85}) + "a\0"s}},
        {"truncate keeps the end marker",
         SimKind::Quake,
         With(&SimFaults::truncate),
         RuleRequest("bb"),
         {Bytes({0x80, 0, 0, 5, 0x85})}},
        {"duplicate",
         SimKind::Quake,
         With(&SimFaults::duplicate),
         RuleRequest("bb"),
         {Bytes({0x80, 0, 0, 5, 0x85}), Bytes({0x80, 0, 0, 5, 0x85})}},
        {"odd header",
         SimKind::QuakeWorld,
         With(&SimFaults::oddHeader),
         kStatus,
         {"\xFF\xFF\xFF\xFFx\\hostname\\Box\\map\\e1m1\\maxclients\\16\\a\\1\\bb\\22\n4 -2 2 999 \"Te\x01st\" \"\" 4 12\n"s}},
        {"bad player line",
         SimKind::QuakeWorld,
         With(&SimFaults::badPlayerLine),
         kStatus,
         {"\xFF\xFF\xFF\xFFn\\hostname\\Box\\map\\e1m1\\maxclients\\16\\a\\1\\bb\\22\n4 -2 2 \"Te\x01st\" \"\" 4 12\n"s}},
        {"truncate quakeworld",
         SimKind::QuakeWorld,
         With(&SimFaults::truncate),
         kStatus,
         {"\xFF\xFF\xFF\xFFn\\hostname\\Box\\map\\e1m1\\maxclients\\16\\a\\1\\bb\\22\n4 -2 2 999 \"Te"s}},
        {"closed answers nothing", SimKind::Quake, With(&SimFaults::closed), kQuakeInfo, {}},
    };
    for (const FaultCase& c : cases) {
        // A fresh sample for each case, so no fault carries over to the next.
        SimServerConfig s = Sample(c.kind);
        s.faults = c.faults;
        EXPECT_EQ(BuildReplies(s, c.request), c.replies) << c.what;
    }
}

// Checks both directions: the given keys arrive in the right fields with defaults for the rest,
// and each bad text is refused with a message.
TEST(SimulatorConfig, ReadsBytesAndRejectsBadInput)
{
    std::vector<SimServerConfig> servers;
    std::string error;
    ASSERT_TRUE(ParseConfig(R"({"servers": [{"kind": "quakeworld", "name": "a\u0000\u00ffb", "delayMs": 50,
        "lossRate": 0.25, "seed": 9, "players": [{"name": "x"}, {"name": "y", "top": 15}],
        "rules": [["k", "v"]], "faults": {"duplicate": true}}, {}]})",
                            servers, error))
        << error;
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].kind, SimKind::QuakeWorld);
    EXPECT_EQ(servers[0].name,
              "a\0\xFF"
              "b"s);
    EXPECT_EQ(servers[0].delayMs, 50);
    EXPECT_EQ(servers[0].lossRate, 0.25);
    ASSERT_EQ(servers[0].players.size(), 2u);
    EXPECT_EQ(servers[0].players[1].number, 1); // numbered by position unless given
    EXPECT_EQ(servers[0].players[1].top, 15);
    EXPECT_TRUE(servers[0].faults.duplicate);
    // The second server is an empty object, so this is the default kind.
    EXPECT_EQ(servers[1].kind, SimKind::Quake);

    // Each text has one mistake: broken JSON, a missing or misspelt key, an unknown kind, a wrong
    // type or a value out of range. Top 16 is just past the 15 accepted above.
    const char* bad[] = {
        "not json",
        R"({"server": []})",
        R"({"servers": [{"kind": "quake2"}]})",
        R"({"servers": [{"nmae": "typo"}]})",
        R"({"servers": [{"name": "\u0100"}]})",
        R"({"servers": [{"port": 70000}]})",
        R"({"servers": [{"lossRate": 2}]})",
        R"({"servers": [{"players": [{"top": 16}]}]})",
        R"({"servers": [{"rules": [["only name"]]}]})",
        R"({"servers": [{"faults": {"closed": 1}}]})",
    };
    for (const char* json : bad) {
        std::string why;
        EXPECT_FALSE(ParseConfig(json, servers, why)) << json;
        EXPECT_FALSE(why.empty()) << json;
    }
}

// A connected UDP client on loopback; every wait is bounded.
class Client {
public:
    // Connecting a UDP socket sends nothing, but it ties the socket to one peer. Only then does
    // the host's refusal of a closed port come back as an error on the next receive.
    explicit Client(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Client() { ::close(m_fd); }
    void Send(const std::string& s) { ::send(m_fd, s.data(), s.size(), 0); }
    // Next datagram, "" after waitMs of silence; "REFUSED" when the host refused.
    std::string Receive(int waitMs)
    {
        // Poll also returns when an error is pending, so a refusal reaches recv and is not taken
        // for silence.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return "";
        char buf[2048];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n < 0)
            return errno == ECONNREFUSED ? "REFUSED" : "ERROR";
        return std::string(buf, static_cast<std::size_t>(n));
    }

private:
    int m_fd;
};

// Three servers over real sockets. Each client waits for its reply before the next one sends, so
// the order of the recorded requests is fixed.
TEST(Simulator, ServesOverLoopbackAndRecordsRequests)
{
    SimServerConfig quake = Sample(SimKind::Quake);
    SimServerConfig closed = quake;
    closed.faults.closed = true;
    SimServerConfig delayed = Sample(SimKind::QuakeWorld);
    delayed.delayMs = 30;
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start({quake, closed, delayed}, error)) << error;
    // There is one port per configured server in the same order, the closed one included.
    const auto ports = sim.Ports();
    ASSERT_EQ(ports.size(), 3u);

    Client a(ports[0]);
    a.Send(kQuakeInfo);
    EXPECT_EQ(a.Receive(2000), BuildReplies(quake, kQuakeInfo)[0]);
    Client b(ports[1]);
    b.Send(kQuakeInfo);
    EXPECT_EQ(b.Receive(2000), "REFUSED");
    Client c(ports[2]);
    c.Send(kStatus);
    // The delay changes when the reply comes, not its bytes.
    EXPECT_EQ(c.Receive(2000), BuildReplies(delayed, kStatus)[0]);

    const auto requests = sim.Requests();
    // Two and not three: the request to the closed port never reached the simulator. The server
    // numbers are places in the configuration, so they go from 0 to 2.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].server, 0u);
    EXPECT_EQ(requests[0].bytes, kQuakeInfo);
    EXPECT_EQ(requests[1].server, 2u);
    EXPECT_EQ(requests[1].bytes, kStatus);
    EXPECT_LE(requests[0].atMs, requests[1].atMs);
}

// Players that come and go: a QuakeWorld server's status answers, one after
// the other, list Wraith from the second on and Zed in the first two only.
TEST(Simulator, PlayersJoinAndLeaveAfterTheirNumberOfAnswers)
{
    // joinAfter counts the answers a player is missing from at first, leaveAfter the answers it is
    // listed in. Ace has neither and is in all four.
    std::vector<SimServerConfig> parsed;
    std::string error;
    ASSERT_TRUE(ParseConfig(R"({"servers": [{"kind": "quakeworld", "players": [{"name": "Ace"},
        {"name": "Wraith", "joinAfter": 1}, {"name": "Zed", "leaveAfter": 2}]}]})",
                            parsed, error))
        << error;
    std::vector<SimServerConfig> bad;
    EXPECT_FALSE(ParseConfig(R"({"servers": [{"players": [{"joinAfter": -1}]}]})", bad, error));
    Simulator sim;
    ASSERT_TRUE(sim.Start(parsed, error)) << error;
    Client client(sim.Ports()[0]);
    // One row per answer, with columns Ace, Wraith, Zed. The fourth row repeats the third to show
    // that nothing changes back.
    const std::vector<std::vector<bool>> shown{
        {true, false, true}, {true, true, true}, {true, true, false}, {true, true, false}};
    // The server's count of answers drives the changes, so one request is sent and answered at a
    // time.
    for (std::size_t answer = 0; answer < shown.size(); ++answer) {
        client.Send(kStatus);
        const std::string reply = client.Receive(2000);
        // The quotes are part of the search, as the status line puts names in them.
        const char* names[] = {"\"Ace\"", "\"Wraith\"", "\"Zed\""};
        for (std::size_t p = 0; p < 3; ++p)
            EXPECT_EQ(reply.find(names[p]) != std::string::npos, shown[answer][p]) << answer << " " << names[p];
    }
}

// Which of forty rule requests get an answer, by the rule each answer names.
std::set<std::string> AnsweredUnderLoss(unsigned seed)
{
    // There are 41 rules for 40 requests, so even the last one, for the rule after r39, is
    // answered with a rule. An end marker cannot occur, and the possible answers are r1 to r40.
    SimServerConfig s;
    for (int i = 0; i < 41; ++i)
        s.rules.emplace_back("r" + std::to_string(i), "v");
    s.lossRate = 0.5;
    s.seed = seed;
    Simulator sim;
    std::string error;
    // A failed start gives an empty set, which the lower limit in the test below turns into a
    // failure.
    if (!sim.Start({s}, error))
        return {};
    Client client(sim.Ports()[0]);
    std::set<std::string> answered;
    // The requests go out one by one in the same order on each call, so that a seeded sequence of
    // losses falls on the same ones.
    for (int i = 0; i < 40; ++i) {
        client.Send(RuleRequest("r" + std::to_string(i)));
        // Silence for 100 ms counts as a loss; with half of the forty lost, a call takes about two
        // seconds.
        const std::string reply = client.Receive(100);
        // The rule's name starts after the 5-byte header and runs to the next zero.
        if (reply.size() > 5)
            answered.insert(reply.substr(5, reply.find('\0', 5) - 5));
    }
    return answered;
}

// About 20 of 40 should get through at a rate of 0.5. The wide limits only exclude a simulator
// that loses nearly nothing or nearly everything, either of which would also be repeatable.
TEST(Simulator, LossIsSeededAndRepeatable)
{
    const auto first = AnsweredUnderLoss(7);
    EXPECT_EQ(first, AnsweredUnderLoss(7));
    EXPECT_GT(first.size(), 5u);
    EXPECT_LT(first.size(), 35u);
}

} // namespace
} // namespace tarvik::sim

namespace tarvik::sim {
namespace {

// Master replies byte for byte: the entries split over datagrams, the end
// mark only in the last DarkPlaces datagram, nothing for other requests.
TEST(SimulatedMasters, RepliesAreByteExact)
{
    // One entry per datagram makes the splitting visible with just two addresses.
    SimServerConfig qw;
    qw.kind = SimKind::QuakeWorldMaster;
    qw.perDatagram = 1;
    // The third text is no address and must be left out of the replies without disturbing the
    // others.
    const std::vector<std::string> listed = {"127.0.0.2:27500", "10.1.2.3:26000", "not an address"};
    // An entry is four address bytes and the port with its high byte first: 27500 is 0x6B6C and
    // 26000 is 0x6590.
    const std::string a = "\x7F\x00\x00\x02\x6B\x6C"s, b = "\x0A\x01\x02\x03\x65\x90"s;
    EXPECT_EQ(BuildMasterReplies(qw, "c\n", listed),
              (std::vector<std::string>{"\xFF\xFF\xFF\xFF"
                                        "d\n"s
                                            + a,
                                        "\xFF\xFF\xFF\xFF"
                                        "d\n"s
                                            + b}));
    EXPECT_TRUE(BuildMasterReplies(qw, "\xFF\xFF\xFF\xFFstatus\n"s, listed).empty());

    // Copied from the QuakeWorld master to keep one entry per datagram.
    SimServerConfig dp = qw;
    dp.kind = SimKind::DarkPlacesMaster;
    const std::string query = "\xFF\xFF\xFF\xFFgetservers DarkPlaces-Quake 3 empty full"s;
    const std::string head = "\xFF\xFF\xFF\xFFgetserversResponse"s;
    // Here each entry has a backslash before it, and the end mark follows the last entry in the
    // same datagram.
    EXPECT_EQ(BuildMasterReplies(dp, query, listed),
              (std::vector<std::string>{head + "\\" + a, head + "\\" + b + "\\EOT\0\0\0"s}));
    // An empty list is still answered, with the end mark alone, so a client can tell it from a
    // master that is silent.
    EXPECT_EQ(BuildMasterReplies(dp, query, {}), std::vector<std::string>{head + "\\EOT\0\0\0"s});
    EXPECT_TRUE(BuildMasterReplies(dp, "c\n", listed).empty());

    dp.faults.truncate = true;
    // The cut goes through the last entry: three of its six bytes are left, and the end mark is
    // gone with the rest.
    EXPECT_EQ(BuildMasterReplies(dp, query, listed).back(), head + "\\" + b.substr(0, 3));
    dp.faults.truncate = false;
    dp.faults.silent = true;
    EXPECT_TRUE(BuildMasterReplies(dp, query, listed).empty());
}

// Reads the keys that only masters use, then refuses an address of three parts, a port above 65535
// and a datagram size of no entries.
TEST(SimulatedMasters, ConfigurationKeys)
{
    std::vector<SimServerConfig> out;
    std::string error;
    ASSERT_TRUE(ParseConfig(R"({"servers": [{"kind": "dpmaster", "list": ["1.2.3.4:5"], "listOwn": false,
        "perDatagram": 3, "faults": {"garbage": true, "endless": true, "silent": true, "otherSource": true}}]})",
                            out, error))
        << error;
    EXPECT_EQ(out[0].kind, SimKind::DarkPlacesMaster);
    EXPECT_EQ(out[0].list, std::vector<std::string>{"1.2.3.4:5"});
    EXPECT_FALSE(out[0].listOwn);
    EXPECT_EQ(out[0].perDatagram, 3);
    EXPECT_TRUE(out[0].faults.garbage && out[0].faults.endless && out[0].faults.silent && out[0].faults.otherSource);
    for (const char* bad : {R"({"servers": [{"kind": "qwmaster", "list": ["1.2.3:5"]}]})",
                            R"({"servers": [{"kind": "qwmaster", "list": ["1.2.3.4:70000"]}]})",
                            R"({"servers": [{"kind": "qwmaster", "perDatagram": 0}]})"})
        EXPECT_FALSE(ParseConfig(bad, out, error)) << bad;
}

} // namespace
} // namespace tarvik::sim

namespace tarvik::sim {
namespace {

// A split status answer is the one-datagram answer cut at line ends, each
// piece with the reply header and no longer than the limit.
TEST(SplitStatus, PiecesJoinToTheWholeAnswer)
{
    SimServerConfig c;
    c.kind = SimKind::QuakeWorld;
    // Thirty-two long names make the answer too big for one datagram even at the largest limit
    // tried, 1400, which the check for more than one part relies on.
    for (int p = 0; p < 32; ++p)
        c.players.push_back(SimPlayer{p, "player with a long name " + std::to_string(p)});
    const std::string request("\xff\xff\xff\xffstatus\n", 11);
    // Built before a limit is set, so this is the answer in one piece that the parts are compared
    // with.
    const std::string whole = BuildReplies(c, request).at(0);
    for (const int limit : {300, 700, 1400}) {
        SCOPED_TRACE(limit);
        c.datagramLimit = limit;
        const auto parts = BuildReplies(c, request);
        // The fewest parts possible: the body without its 5-byte header, divided by the room of
        // limit - 5 per part and rounded up. A body of 1500 bytes at limit 300 gives (1500 + 294)
        // / 295 = 6. Cutting at line ends leaves room unused, so there may be more.
        ASSERT_GE(parts.size(), (whole.size() - 5 + std::size_t(limit) - 6) / std::size_t(limit - 5));
        ASSERT_GT(parts.size(), 1u);
        // The header is taken once, and each part then adds what follows its own copy of it.
        std::string joined = whole.substr(0, 5);
        for (const auto& part : parts) {
            EXPECT_LE(part.size(), std::size_t(limit));
            EXPECT_EQ(part.substr(0, 5), whole.substr(0, 5));
            EXPECT_EQ(part.back(), '\n'); // whole lines: every line fits
            joined += part.substr(5);
        }
        // Equality shows that no line was lost, repeated or moved by the cutting.
        EXPECT_EQ(joined, whole);
    }
}

} // namespace
} // namespace tarvik::sim
