// The reply readers fed with datagrams captured from real servers on
// 127.0.0.1 (quakespasm, darkplaces, mvdsv; fuzz/tools/capture_peers.sh),
// the same files that seed the fuzz targets.

#include "query/quake_protocol.h"
#include "query/quakeworld_protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tarvik {
namespace {

// Binary mode keeps the bytes unchanged. The function returns a value, so it can only use
// EXPECT_TRUE, not ASSERT_TRUE: a missing file is recorded as a failure and the caller still gets
// an empty string.
std::string Captured(const std::string& name)
{
    std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/fuzz/corpus/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pointer refers to the string's own storage, so the callers keep each datagram in a named
// variable for as long as they parse it.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(CapturedReplies, QuakespasmServerAndPlayerInfo)
{
    const std::string info = Captured("quake_reply/quakespasm-server-info.bin");
    ASSERT_EQ(QuakeReplyOpcode(Bytes(info), info.size()), CCREP_SERVER_INFO);
    QuakeServerInfoReply server;
    // The opcode check takes the whole datagram, while the parsers take what follows the four
    // header bytes and the opcode byte, hence the 5 on both the pointer and the size.
    ASSERT_TRUE(ParseQuakeServerInfo(Bytes(info) + 5, info.size() - 5, server));
    EXPECT_EQ(server.name, "Loopback QS");
    EXPECT_EQ(server.map, "start");
    EXPECT_EQ(server.players, 1);
    EXPECT_EQ(server.maxPlayers, 8);

    const std::string player = Captured("quake_reply/quakespasm-player-0.bin");
    ASSERT_EQ(QuakeReplyOpcode(Bytes(player), player.size()), CCREP_PLAYER_INFO);
    QueryPlayer p;
    ASSERT_TRUE(ParseQuakePlayerInfo(Bytes(player) + 5, player.size() - 5, p));
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.name, "Fuzzer");
    EXPECT_EQ(p.shirt, 4);
    EXPECT_EQ(p.pants, 11);
    // rfind with position 0 tests for a prefix only, since the port is whatever the client had
    // during the capture. A missing address becomes an empty string and fails the check.
    EXPECT_EQ(p.address.value_or("").rfind("127.0.0.1:", 0), 0u);
    // One byte short of the datagram is a short reply, never a read past it.
    EXPECT_FALSE(ParseQuakePlayerInfo(Bytes(player) + 5, player.size() - 6, p));
}

TEST(CapturedReplies, DarkplacesRuleWalk)
{
    std::optional<QueryRule> rule;
    const std::string longest = Captured("quake_reply/darkplaces-rule-03.bin");
    ASSERT_TRUE(ParseQuakeRuleInfo(Bytes(longest) + 5, longest.size() - 5, rule));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->name, "sv_areagrid_mingridsize");
    EXPECT_EQ(rule->value, "128");

    const std::string end = Captured("quake_reply/darkplaces-rule-20.bin");
    ASSERT_EQ(QuakeReplyOpcode(Bytes(end), end.size()), CCREP_RULE_INFO);
    ASSERT_TRUE(ParseQuakeRuleInfo(Bytes(end) + 5, end.size() - 5, rule));
    // The variable still held the rule parsed above, so this also shows that the parser clears it.
    // A true result with no rule means the end of the list, which callers must tell apart from a
    // false result for a malformed reply.
    EXPECT_FALSE(rule) << "an empty rule reply ends the walk";

    // A length field that disagrees with the datagram is a bogus packet.
    std::string cut = longest.substr(0, longest.size() - 1);
    // The header still states the full length while the string is one byte shorter.
    EXPECT_EQ(QuakeReplyOpcode(Bytes(cut), cut.size()), -1);
}

TEST(CapturedReplies, MvdsvStatusWithOnePlayer)
{
    std::string status = Captured("quakeworld_status/mvdsv-status.bin");
    QueryEntry e;
    // This reader gets the datagram from its first byte; there is no five-byte offset as with the
    // Quake replies.
    ParseQuakeWorldStatus(e, Bytes(status), status.size());
    EXPECT_EQ(e.status, "Loopback QW");
    EXPECT_EQ(e.map, "start");
    EXPECT_EQ(e.maxPlayers, 8);
    ASSERT_EQ(e.playerList.size(), 1u);
    EXPECT_EQ(e.playerList[0].name, "Fuzzer");
    EXPECT_EQ(e.playerList[0].ping, 999);
    EXPECT_EQ(e.playerList[0].shirt, 4);
    EXPECT_EQ(e.playerList[0].pants, 12);
    bool gamedir = false;
    // The rule is searched for by name, so the test does not depend on its position in the list.
    for (const auto& r : e.ruleList)
        gamedir = gamedir || (r.name == "*gamedir" && r.value == "tktx");
    EXPECT_TRUE(gamedir);
}

} // namespace
} // namespace tarvik
