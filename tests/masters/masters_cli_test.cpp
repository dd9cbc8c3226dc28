// tarvik-cli masters, fetch --master and query @-: the contract of the
// command-line page, against simulated masters and servers on loopback.

#include "run_program.h"
#include "simulator.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {
namespace {

// Each test gets fresh settings and a newly started simulator on loopback with five endpoints: two
// game servers, one master per protocol and a master that stays silent. The address strings are
// filled in by SetUp, because the ports are known only after the start.
class MastersCli : public ::testing::Test {
protected:
    test::TempSettings settings;
    sim::Simulator sim;
    std::string qwMaster, dpMaster, silentMaster, qwServer, nqServer;

    void SetUp() override
    {
        sim::SimServerConfig qw;
        qw.kind = sim::SimKind::QuakeWorld;
        qw.name = "QW Box";
        sim::SimServerConfig nq;
        nq.kind = sim::SimKind::Quake;
        nq.name = "NQ Box";
        sim::SimServerConfig qwm;
        qwm.kind = sim::SimKind::QuakeWorldMaster;
        // Set before the two copies below, so the DarkPlaces master and the silent one inherit it.
        // No list is given here, yet the tests expect this master to report both game servers, so
        // that default is part of what they rely on.
        qwm.perDatagram = 1;
        sim::SimServerConfig dpm = qwm;
        dpm.kind = sim::SimKind::DarkPlacesMaster;
        // Comes on top of the two simulated servers: the tests expect three entries from this
        // master, with this one last. Nothing is started at that address, so it can only be
        // listed.
        dpm.list = {"127.0.0.2:26000"};
        sim::SimServerConfig silent = qwm;
        silent.faults.silent = true;
        std::string error;
        // The order of this list fixes the indexes used with ports below. A failed start is fatal
        // here, which keeps the test body from running with empty addresses.
        ASSERT_TRUE(sim.Start({qw, nq, qwm, dpm, silent}, error)) << error;
        const auto ports = sim.Ports();
        // Index i is the position in the Start list: 0 is the QuakeWorld server and 4 the silent
        // master. Swapping entries there without changing these calls would hand tests the wrong
        // endpoint.
        auto at = [&](std::size_t i) { return "127.0.0.1:" + std::to_string(ports[i]); };
        qwServer = at(0);
        nqServer = at(1);
        qwMaster = at(2);
        dpMaster = at(3);
        silentMaster = at(4);
    }
};

TEST_F(MastersCli, TextListsEachServerOnceAndNamesTheSilentMaster)
{
    // The answering master is named twice, so its two servers would appear as four lines if the
    // output were not freed of duplicates. One answer is enough for exit code 0; the silent master
    // only costs a line on stderr.
    const auto r = test::RunCli({"masters", "--timeout", "500", qwMaster, silentMaster, qwMaster});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, qwServer + "\n" + nqServer + "\n");
    EXPECT_EQ(r.err, "tarvik-cli: master " + silentMaster + " skipped: no answer within 500 ms\n");
}

TEST_F(MastersCli, JsonShape)
{
    const auto r = test::RunCli({"masters", "--kind", "quake", "--json", "--timeout", "500", dpMaster, silentMaster});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const QJsonArray servers = doc["servers"].toArray();
    // Two simulated servers plus the fixed entry make three. The check is fatal because the lines
    // below index up to 2.
    ASSERT_EQ(servers.size(), 3);
    EXPECT_EQ(servers[0].toObject()["server"].toString().toStdString(), qwServer);
    EXPECT_EQ(servers[2].toObject()["server"].toString(), "127.0.0.2:26000");
    EXPECT_EQ(servers[2].toObject()["master"].toString().toStdString(), dpMaster);
    const QJsonArray masters = doc["masters"].toArray();
    ASSERT_EQ(masters.size(), 2);
    EXPECT_EQ(masters[0].toObject()["servers"].toInt(), 3);
    EXPECT_TRUE(masters[0].toObject()["error"].isNull());
    EXPECT_EQ(masters[1].toObject()["master"].toString().toStdString(), silentMaster);
    EXPECT_EQ(masters[1].toObject()["servers"].toInt(), 0);
    // The number in the message is the value given to --timeout, so both must change together.
    EXPECT_EQ(masters[1].toObject()["error"].toString(), "no answer within 500 ms");
}

TEST_F(MastersCli, ExitCodes)
{
    // With no master answering the run itself has failed, which is exit code 1. The malformed
    // command lines below must give 2 instead, so scripts can tell the two apart.
    auto r = test::RunCli({"masters", "--timeout", "300", silentMaster});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("tarvik-cli: no master answered"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // Each row breaks one rule: no master, unknown kind, timeout of zero, option without its
    // value, unknown option, port above 65535, --master without a value, and port 0. Where a
    // working master is named, it must not rescue the command.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"masters"},
                                               {"masters", "--kind", "hexen2", qwMaster},
                                               {"masters", "--timeout", "0", qwMaster},
                                               {"masters", "--timeout"},
                                               {"masters", "--bogus", qwMaster},
                                               {"masters", "127.0.0.1:99999"},
                                               {"fetch", "quakeworld", "--servers", "x.dat", "--master"},
                                               {"fetch", "quakeworld", "--servers", "x.dat", "--master", "m:0"}}) {
        r = test::RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("usage: tarvik-cli "), std::string::npos) << r.err;
    }
}

TEST_F(MastersCli, MastersPipedIntoQueryFromStandardInput)
{
    const auto listed = test::RunCli({"masters", qwMaster});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The second argument of RunCli becomes the standard input of the command, which "@-" reads as
    // its server list. The kind is "any" because the list mixes a QuakeWorld and a Quake server,
    // and the text lines carry no kind.
    const auto r = test::RunCli({"query", "--kind", "any", "--json", "@-"}, listed.out);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
    // The answers must come in the order of the piped list, so index 0 is the QuakeWorld server.
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].toObject()["name"].toString(), "QW Box");
    EXPECT_EQ(a[0].toObject()["kind"].toString(), "quakeworld");
    EXPECT_EQ(a[1].toObject()["name"].toString(), "NQ Box");
    EXPECT_EQ(a[1].toObject()["kind"].toString(), "quake");
}

TEST_F(MastersCli, FetchWithMastersFillsTheGamesList)
{
    const std::string dat = settings.Path("servers.dat");
    // --master may be repeated, and a silent one in front must not stop the next from being asked.
    auto r = test::RunCli({"fetch", "quakeworld", "--servers", dat, "--master", silentMaster, "--master", qwMaster});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Writes into the same file as the fetch before. The later check of both lists shows that the
    // second fetch replaces its own list and keeps the other.
    r = test::RunCli({"fetch", "quake", "--servers", dat, "--master", dpMaster});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = test::RunCli({"servers", "show", dat});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonArray lists = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["lists"].toArray();
    auto serversOf = [&](int id) {
        std::vector<std::string> out;
        for (const auto& l : lists)
            if (l.toObject()["id"].toInt() == id)
                for (const auto& s : l.toObject()["servers"].toArray())
                    out.push_back(s.toObject()["ip"].toString().toStdString() + ":"
                                  + s.toObject()["port"].toString().toStdString());
        return out;
    };
    // The QuakeWorld fetch fills list 61451 and the Quake fetch list 61448, the latter with the
    // extra entry at the end.
    EXPECT_EQ(serversOf(61451), (std::vector<std::string>{qwServer, nqServer}));
    EXPECT_EQ(serversOf(61448), (std::vector<std::string>{qwServer, nqServer, "127.0.0.2:26000"}));

    // Only silent masters: exit 1 with the message, the file keeps its lists.
    r = test::RunCli({"fetch", "quakeworld", "--servers", dat, "--master", silentMaster});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Tarvik got no answer from the master servers: " + silentMaster), std::string::npos) << r.err;
    r = test::RunCli({"servers", "show", dat});
    // Address and port are separate fields in this output, so the joined text would not be found.
    // Only the part after the colon is searched for.
    EXPECT_NE(r.out.find(qwServer.substr(qwServer.find(':') + 1)), std::string::npos);
}

// A plain TEST without the fixture, since the help text needs neither a simulator nor settings.
TEST(MastersCliHelp, EveryCommandOnOneAlignedLine)
{
    const auto r = test::RunCli({"--help"});
    ASSERT_EQ(r.exitCode, 0);
    std::size_t column = std::string::npos;
    int commands = 0;
    std::size_t at = r.out.find("commands:\n");
    ASSERT_NE(at, std::string::npos);
    // Steps over "commands:\n", which is ten characters long, to the first command line.
    at += 10;
    // The size check must come first, because compare throws when the position lies past the end.
    // The block ends at the first line that is not indented by two blanks.
    while (at < r.out.size() && r.out.compare(at, 2, "  ") == 0) {
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        // the summary starts after the widest usage and two blanks
        const auto summary = line.find_first_not_of(' ', line.find("  ", 2));
        // The first line sets the column that the others are measured against.
        if (column == std::string::npos)
            column = summary;
        EXPECT_EQ(summary, column) << line;
        ++commands;
        at += line.size() + 1;
    }
    // Guards against a loop that stops early and so compares too few lines.
    EXPECT_GE(commands, 11);
    EXPECT_NE(r.out.find("  masters [--kind quakeworld|quake] [--json] [--timeout MS] HOST:PORT..."),
              std::string::npos);
}

} // namespace
} // namespace tarvik
