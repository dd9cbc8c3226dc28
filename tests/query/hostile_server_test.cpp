// QueryEngine against hand-made servers that send what no honest server sends:
// lying lengths, missing terminators, oversized datagrams, floods and
// endless rule walks. The engine must stay inside each datagram and end.

#include "query/quake_protocol.h"
#include "query/query_engine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvik {
namespace {

// A UDP socket bound to a free port on 127.0.0.1; the port goes to port.
int BindLoopbackUdp(std::uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// One UDP server on 127.0.0.1 answering each request with whatever the
// script returns; optionally sends extra datagrams to the last client every
// few milliseconds. Stops on destruction, and on its own after 20 s.
class FakeServer {
public:
    using Script = std::function<std::vector<std::string>(const std::string& request)>;

    FakeServer(Script script, std::string flood = {}) : m_script(std::move(script)), m_flood(std::move(flood))
    {
        m_fd = BindLoopbackUdp(m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~FakeServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    std::uint16_t Port() const { return m_port; }
    bool Flooding() const { return m_flooding; }

private:
    void Run()
    {
        sockaddr_in client{};
        socklen_t clientLen = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buf[2048];
                clientLen = sizeof client;
                const ssize_t n = recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&client), &clientLen);
                if (n < 0)
                    continue;
                for (const auto& reply : m_script(std::string(buf, static_cast<std::size_t>(n))))
                    sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&client), clientLen);
            }
            if (!m_flood.empty() && clientLen != 0) {
                m_flooding = true;
                sendto(m_fd, m_flood.data(), m_flood.size(), 0, reinterpret_cast<sockaddr*>(&client), clientLen);
            }
        }
        m_flooding = false;
    }

    Script m_script;
    std::string m_flood;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_flooding{false};
};

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string Control(unsigned char opcode, const std::string& body, int lengthAdjust = 0)
{
    const std::size_t total = body.size() + 5 + lengthAdjust;
    std::string p = {'\x80', '\0', static_cast<char>(total >> 8), static_cast<char>(total & 0xff),
                     static_cast<char>(opcode)};
    return p + body;
}

const std::string kInfo = Control(0x83, Bytes("addr\0Hostile\0e1m1\0\x02\x08\x03"));

ClanServer Ask(std::uint16_t port, int kind = QUERY_QUAKE, std::string* diagnostics = nullptr)
{
    ClanServer s;
    s.m_strIP = "127.0.0.1";
    s.m_strPort = std::to_string(port);
    QueryEngine engine;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.QueryServer(s, kind), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (diagnostics)
        *diagnostics = err;
    return s;
}

struct MalformedCase {
    const char* what;
    std::function<std::vector<std::string>(const std::string&)> script;
    std::string name; // reported name
    std::size_t players;
    const char* diagnostic;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.what;
}

class Malformed : public testing::TestWithParam<MalformedCase> { };

TEST_P(Malformed, StaysInsideTheDatagram)
{
    const MalformedCase& c = GetParam();
    FakeServer server(c.script);
    std::string err;
    const ClanServer s = Ask(server.Port(), QUERY_QUAKE, &err);
    EXPECT_EQ(s.m_strName, c.name);
    EXPECT_EQ(s.m_players.size(), c.players);
    EXPECT_NE(err.find(c.diagnostic), std::string::npos) << err;
}

// Answers server info with info, player 0 with player, rules with the end.
std::function<std::vector<std::string>(const std::string&)> Walk(std::string info, std::string player,
                                                                 std::string rule = Control(0x85, ""))
{
    return [=](const std::string& req) -> std::vector<std::string> {
        if (req.size() > 4 && req[4] == 0x02)
            return {info};
        if (req.size() > 5 && req[4] == 0x03 && req[5] == 0)
            return {player};
        if (req.size() > 4 && req[4] == 0x04)
            return {rule};
        return {};
    };
}

const std::string kPlayer0 = Control(0x84, Bytes("\0Ann\0\x4d\0\0\0\x05\0\0\0\x3c\0\0\0ip\0"));

INSTANTIATE_TEST_SUITE_P(
    Fake, Malformed,
    testing::Values(
        MalformedCase{"no_terminators_at_all", Walk(Control(0x83, std::string(40, 'x')), kPlayer0), "TIMEOUT", 0,
                      "error on packet opcode 83"},
        MalformedCase{"map_without_counts", Walk(Control(0x83, Bytes("a\0Named\0map")), kPlayer0), "Named", 0,
                      "error on packet opcode 83"},
        // Read whole, whatever its size; the name is cut to the longest text kept.
        MalformedCase{
            "long_datagram_is_read_whole",
            Walk(Control(0x83, Bytes("a\0") + std::string(1900, 'y') + Bytes("\0map\0\x00\x08\x03")), kPlayer0),
            std::string(kMaxQueryText, 'y'), 0, ""},
        MalformedCase{"header_shorter_than_five", Walk(Bytes("\x80\0\0"), kPlayer0), "TIMEOUT", 0,
                      "Ignoring bogus packet; length 0 != 3"},
        MalformedCase{"player_address_unterminated",
                      Walk(Control(0x83, Bytes("a\0Named\0map\0\x02\x08\x03")),
                           Control(0x84, Bytes("\0Ann\0\x4d\0\0\0\x05\0\0\0\x3c\0\0\0ip"))),
                      "Named", 0, "error on packet opcode 84"},
        MalformedCase{"player_fixed_fields_missing",
                      Walk(Control(0x83, Bytes("a\0Named\0map\0\x02\x08\x03")), Control(0x84, Bytes("\0Ann\0\x4d\0"))),
                      "Named", 0, "error on packet opcode 84"},
        MalformedCase{
            "rule_value_unterminated",
            Walk(Control(0x83, Bytes("a\0Named\0map\0\x00\x08\x03")), kPlayer0, Control(0x85, Bytes("name\0value"))),
            "Named", 0, "error on packet opcode 85"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.what); });

TEST(HostileServer, FloodOfIgnoredDatagramsDoesNotHoldTheJob)
{
    // Accept packets are ignored, so they never finish the entry; a server
    // sending them without pause must not keep the job alive.
    FakeServer server([](const std::string&) { return std::vector<std::string>{}; }, Control(0x81, "x"));
    const ClanServer s = Ask(server.Port());
    EXPECT_EQ(s.m_strName, "TIMEOUT");
    EXPECT_TRUE(server.Flooding()); // the job ended while the flood went on
}

TEST(HostileServer, EndlessRuleWalkIsCut)
{
    std::atomic<int> served{0};
    FakeServer server([&](const std::string& req) -> std::vector<std::string> {
        if (req.size() > 4 && req[4] == 0x02)
            return {Control(0x83, Bytes("a\0Endless\0map\0\x00\x08\x03"))};
        if (req.size() > 4 && req[4] == 0x04) {
            const std::string name = "r" + std::to_string(served++);
            return {Control(0x85, name + std::string(1, '\0') + "v" + std::string(1, '\0'))};
        }
        return {};
    });
    const ClanServer s = Ask(server.Port());
    EXPECT_EQ(s.m_strName, "Endless");
    EXPECT_EQ(s.m_rules.size(), QueryEngine::kMaxRules);
}

TEST(HostileServer, RuleNameTooLongToAskAfterEndsTheWalk)
{
    const std::string longName(1560, 'n');
    FakeServer server([&](const std::string& req) -> std::vector<std::string> {
        if (req.size() > 4 && req[4] == 0x02)
            return {Control(0x83, Bytes("a\0Long\0map\0\x00\x08\x03"))};
        if (req.size() > 4 && req[4] == 0x04)
            return {Control(0x85, longName + std::string(1, '\0') + "1" + std::string(1, '\0'))};
        return {};
    });
    const ClanServer s = Ask(server.Port());
    EXPECT_EQ(s.m_strName, "Long");
    ASSERT_EQ(s.m_rules.size(), 1u);
    EXPECT_EQ(s.m_rules[0], std::string(kMaxQueryText, 'n') + "=1"); // kept cut to the longest text
    EXPECT_TRUE(RuleInfoRequest(longName).empty());
}

TEST(HostileServer, PlayerRepeatsDoNotAdvanceTheWalk)
{
    // Every player request is answered with player 0: the walk stays at
    // player 1 until that request is given up.
    FakeServer server([](const std::string& req) -> std::vector<std::string> {
        if (req.size() > 4 && req[4] == 0x02)
            return {kInfo};
        if (req.size() > 4 && req[4] == 0x03)
            return {kPlayer0};
        if (req.size() > 4 && req[4] == 0x04)
            return {Control(0x85, "")};
        return {};
    });
    const ClanServer s = Ask(server.Port());
    EXPECT_EQ(s.m_strName, "Hostile");
    EXPECT_EQ(s.m_nPlayers, 2);
    ASSERT_EQ(s.m_players.size(), 1u);
    EXPECT_EQ(s.m_players[0].m_strName, "Ann");
    EXPECT_EQ(s.m_players[0].m_nTopColor, 4);
    EXPECT_EQ(s.m_players[0].m_nBottomColor, 13);
    EXPECT_EQ(s.m_players[0].m_nTime, 60);
    EXPECT_EQ(s.m_players[0].m_strEmail, "ip");
}

// Floods whoever asked it first with datagrams (about 50,000 a second), for
// at most three seconds and 200,000 datagrams.
class Flooder {
public:
    explicit Flooder(std::string datagram) : m_datagram(std::move(datagram))
    {
        m_fd = BindLoopbackUdp(m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~Flooder()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    std::uint16_t Port() const { return m_port; }
    int Sent() const { return m_sent; }

private:
    void Run()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0)
            return;
        sockaddr_in client{};
        socklen_t clientLen = sizeof client;
        char buf[2048];
        if (recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&client), &clientLen) < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!m_stop && m_sent < 200000 && std::chrono::steady_clock::now() < deadline) {
            // Bursts with a short breath: the socket never drains, and the
            // other tests running beside this one keep a core.
            for (int i = 0; i < 64; ++i)
                sendto(m_fd, m_datagram.data(), m_datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&client),
                       clientLen);
            m_sent += 64;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string m_datagram;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
};

TEST(HostileServer, AFloodFromOneServerDoesNotStarveTheOthersOfAJob)
{
    // One server floods its socket with datagrams the engine ignores; the
    // engine reads one datagram per ready socket per pass, so the honest
    // servers' answers are read all the same and the flooder times out.
    Flooder flooder(Control(0x81, std::string(1400, 'x')));
    auto honest = [](const std::string& req) -> std::vector<std::string> {
        if (req.size() > 4 && req[4] == 0x02)
            return {Control(0x83, Bytes("a\0Honest\0dm3\0\x00\x08\x03"))};
        if (req.size() > 4 && req[4] == 0x04)
            return {Control(0x85, "")};
        return {};
    };
    FakeServer a(honest), b(honest), c(honest);
    std::vector<QueryTask> tasks(4);
    const std::uint16_t ports[4] = {flooder.Port(), a.Port(), b.Port(), c.Port()};
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].server.m_strIP = "127.0.0.1";
        tasks[i].server.m_strPort = std::to_string(ports[i]);
    }
    QueryEngine engine;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.QueryServers(tasks), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStderr();
    EXPECT_GT(flooder.Sent(), 1000);
    EXPECT_EQ(tasks[0].server.m_strName, "TIMEOUT");
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].server.m_strName, "Honest") << i;
        EXPECT_EQ(tasks[i].server.m_strMap, "dm3") << i;
    }
    EXPECT_LT(took, std::chrono::seconds(10)); // bounded, not a speed figure
}

} // namespace
} // namespace tarvik
