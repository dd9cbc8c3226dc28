// tarvik-cli query: arguments, output shapes and exit codes.

#include "run_program.h"
#include "simulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <fstream>

namespace tarvik {
namespace {

using test::RunCli;

TEST(CliQuery, UsageErrors)
{
    // In turn: no server at all, an unknown kind, a count below the allowed range, a count that is
    // no number, an option without its value, and an unknown option.
    const std::vector<std::vector<std::string>> wrong = {
        {"query"},
        {"query", "--kind", "quake2", "127.0.0.1"},
        {"query", "--max-open", "0", "127.0.0.1"},
        {"query", "--max-open", "x", "127.0.0.1"},
        {"query", "--kind"},
        {"query", "--frobnicate", "127.0.0.1"},
    };
    for (const auto& args : wrong) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("tarvik-cli: "), std::string::npos);
    }
    // The command line is well formed here and only the list file cannot be opened, so the exit
    // code is 1 and not the 2 of a usage error.
    EXPECT_EQ(RunCli({"query", "@/no/such/list"}).exitCode, 1);
    EXPECT_EQ(RunCli({"query", "--help"}).exitCode, 0);
}

class CliQuerySim : public testing::Test {
protected:
    void SetUp() override
    {
        sim::SimServerConfig quake;
        // The bytes above 0x7F are there to show that a name passes through the JSON output
        // unchanged and how its readable form is made.
        quake.name = std::string("Caf\xe9 \x92\x93");
        quake.map = "e1m3";
        quake.players = {{0, "Ann", 4, 13, 7, 600, 0, "", "1.2.3.4:5"}};
        quake.rules = {{"deathmatch", "1"}};
        // Copied before the kind and name are changed, so both servers share the same map, player
        // and rule.
        sim::SimServerConfig qw = quake;
        qw.kind = sim::SimKind::QuakeWorld;
        qw.name = "World";
        std::string error;
        ASSERT_TRUE(m_sim.Start({quake, qw}, error)) << error;
        // The ports are known only after Start. m_servers keeps the order of the configurations:
        // index 0 is the Quake server, index 1 the QuakeWorld one.
        for (const auto p : m_sim.Ports())
            m_servers.push_back("127.0.0.1:" + std::to_string(p));
    }
    sim::Simulator m_sim;
    std::vector<std::string> m_servers;
};

TEST_F(CliQuerySim, JsonKeepsTheOrderGivenAndNamesTheKind)
{
    const std::string list = testing::TempDir() + "/cli_query_list.txt";
    {
        std::ofstream out(list);
        // The comment and the blank line must not count as servers, or the array below would have
        // more than three entries. The enclosing block closes the stream so that the program finds
        // the complete file.
        out << "# servers\n\n" << m_servers[1] << "\n";
    }
    // The list stands between two plain arguments to show that its servers take their place in the
    // order given. Names under .invalid are reserved never to resolve.
    const auto r = RunCli({"query", "--json", "--kind", "any", m_servers[0], "@" + list,
                           "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid"});
    ASSERT_EQ(r.exitCode, 1) << r.err; // one server could not be asked
    const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
    ASSERT_EQ(a.size(), 3);
    const QJsonObject q = a[0].toObject();
    EXPECT_EQ(q["server"].toString().toStdString(), m_servers[0]);
    EXPECT_EQ(q["kind"].toString(), "quake");
    // Bytes as code points U+0000..U+00FF.
    EXPECT_EQ(q["name"].toString(), QString::fromLatin1("Caf\xe9 \x92\x93"));
    // Three fields describe where the server is: server repeats the text of the argument, address
    // is the resolved host name and ip the numeric form.
    EXPECT_EQ(q["address"].toString(), "localhost");
    EXPECT_EQ(q["ip"].toString(), "127.0.0.1");
    EXPECT_EQ(q["playerCount"].toInt(), 1);
    EXPECT_EQ(q["rules"].toArray().size(), 1);
    EXPECT_EQ(q["playerList"].toArray()[0].toObject()["name"].toString(), "Ann");
    EXPECT_FALSE(q.contains("error"));
    EXPECT_EQ(a[1].toObject()["kind"].toString(), "quakeworld");
    EXPECT_EQ(a[1].toObject()["name"].toString(), "World");
    const QJsonObject bad = a[2].toObject();
    // A server that could not be asked still gets its entry, with a null kind and an error text,
    // so results can be matched to arguments by position.
    EXPECT_TRUE(bad["kind"].isNull());
    EXPECT_EQ(bad["error"].toString(), "host not found");
    EXPECT_EQ(bad["server"].toString(),
              "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid");
}

// The bytes stay; the readable forms and the country sit beside them. The
// servers are on loopback, so no database gives them a country, and a
// database that cannot be used is said once on stderr.
TEST_F(CliQuerySim, JsonAddsReadableTextsAndCountry)
{
    const std::string damaged = testing::TempDir() + "/cli_query_damaged.mmdb";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "not a database";
    }
    // The same server is given twice on purpose: both entries must be reported, and the complaint
    // about the database gets a second chance to appear.
    const auto r = RunCli({"query", "--json", "--kind", "quake", "--country-db", damaged, m_servers[0], m_servers[0]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
    ASSERT_EQ(a.size(), 2);
    const QJsonObject q = a[0].toObject();
    EXPECT_EQ(q["name"].toString(), QString::fromLatin1("Caf\xe9 \x92\x93"));
    // Dropping the high bit turns 0xE9 into 0x69, the letter i. In the Quake character set 0x92
    // and 0x93 are coloured digits, which read as 0 and 1.
    EXPECT_EQ(q["name_readable"].toString(), "Cafi 01");
    EXPECT_EQ(q["map_readable"].toString(), "e1m3");
    EXPECT_EQ(q["rules_readable"].toArray().size(), q["rules"].toArray().size());
    EXPECT_TRUE(q.contains("country"));
    EXPECT_TRUE(q["country"].isNull());
    const auto first = r.err.find(damaged);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The search resumes one character after the first hit, so it finds only a second mention of
    // the path.
    EXPECT_EQ(r.err.find(damaged, first + 1), std::string::npos) << "said more than once: " << r.err;
    EXPECT_EQ(RunCli({"query", "--country-db"}).exitCode, 2);
}

TEST_F(CliQuerySim, TextLinesWithVerboseDetail)
{
    const auto r = RunCli({"query", "-v", "--kind", "quake", m_servers[0]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Caf"), std::string::npos);
    EXPECT_NE(r.out.find(m_servers[0]), std::string::npos);
    EXPECT_NE(r.out.find("e1m3"), std::string::npos);
    EXPECT_NE(r.out.find("1/8"), std::string::npos);
    EXPECT_NE(r.out.find("Ann"), std::string::npos);
    // Shirt colour 4 and trouser colour 13 from the configuration are shown as names.
    EXPECT_NE(r.out.find("Red/Blue"), std::string::npos);
    EXPECT_NE(r.out.find("rule deathmatch=1"), std::string::npos);
}

} // namespace
} // namespace tarvik
