// tarvik-cli clan / servers / html, run as a user would run them.

#include "platform/archive.h"
#include "run_program.h"
#include "temp_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <gtest/gtest.h>

using namespace tarvik;
using test::RunCli;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps newlines and control bytes as given. The stream is a temporary, so the
    // file is closed before the next statement runs the program on it.
    std::ofstream(path, std::ios::binary) << text;
}

// A parse error is recorded with the output but does not end the test. The object returned is then
// empty, and lookups in it give default values.
QJsonObject ParseObject(const std::string& out)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << out;
    return doc.object();
}

// Goes from JSON to a clan file and back in separate program runs, so whatever show prints must
// have come through the file.
TEST(CliClan, FromJsonThenShowRoundTrips)
{
    test::TempSettings dir;
    // 8-bit names travel as U+0000..U+00FF; wars are renumbered 1, 2.
    const std::string json = R"({"members": [{"name": "F\u00e9\u00ffd", "topColor": 4, "webUrl": "http://f/"}],
        "wars": [{"number": 7, "enemy": "A", "homeFrags": 3, "enemyFrags": 1}, {"number": 9, "enemy": "B"}],
        "frequentServers": [{"name": "srv", "ip": "1.2.3.4", "port": "27500"}],
        "links": [{"name": "home", "url": "http://x/"}],
        "lastPath": "/saved/here.cla", "clanName": "Clan", "hexenDir": "/h2",
        "gameOption": {"rate": 9000, "password": "secret"}, "player": {"name": "me"}})";
    WriteText(dir.Path("in.json"), json);
    auto r = RunCli({"clan", "from-json", dir.Path("in.json"), dir.Path("out.cla")});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    r = RunCli({"clan", "show", dir.Path("out.cla")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    QJsonObject o = ParseObject(r.out);
    // In the raw literal above, the escapes reach the JSON parser as text; here the compiler
    // resolves them. An escape takes exactly four hex digits, so the final d is a letter of the
    // name.
    EXPECT_EQ(o["members"].toArray()[0].toObject()["name"].toString(), QString::fromUtf8("F\u00e9\u00ffd"));
    EXPECT_EQ(o["members"].toArray()[0].toObject()["topColor"].toInt(), 4);
    EXPECT_EQ(o["wars"].toArray()[0].toObject()["number"].toInt(), 1);
    EXPECT_EQ(o["wars"].toArray()[1].toObject()["number"].toInt(), 2);
    // The input gives no result: it follows from the frags, here 3 against 1.
    EXPECT_EQ(o["wars"].toArray()[0].toObject()["result"].toString(), "Victory");
    EXPECT_EQ(o["frequentServers"].toArray()[0].toObject()["port"].toString(), "27500");
    EXPECT_EQ(o["lastPath"].toString(), "/saved/here.cla");
    EXPECT_EQ(o["hexenDir"].toString(), "/h2");
    EXPECT_EQ(o["gameOption"].toObject()["rate"].toInt(), 9000);
    // Masked in the output only. The run with --reveal below proves that the file holds the real
    // password.
    EXPECT_EQ(o["gameOption"].toObject()["password"].toString(), "***");
    EXPECT_EQ(o["player"].toObject()["name"].toString(), "me");

    r = RunCli({"clan", "show", dir.Path("out.cla"), "--reveal"});
    EXPECT_EQ(ParseObject(r.out)["gameOption"].toObject()["password"].toString(), "secret");

    // The stored bytes keep the 8-bit name exactly.
    std::string bytes;
    ASSERT_TRUE(Archive::ReadFile(dir.Path("out.cla"), bytes));
    // The literal is split because a hex escape takes every hex digit after it, and the d would
    // become part of \xFF. The name must be stored with one byte for each character, E9 and FF,
    // not as UTF-8 pairs.
    EXPECT_NE(bytes.find("F\xE9\xFF"
                         "d"),
              std::string::npos);

    r = RunCli({"html", "wars", dir.Path("out.cla"), dir.Path("w.html")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(Archive::ReadFile(dir.Path("w.html"), bytes));
    EXPECT_NE(bytes.find("<TITLE>War Record Page</TITLE>"), std::string::npos);
}

// Exit code 1 means that the input file could not be used, 2 that the call itself was wrong.
TEST(CliClan, DamagedMissingAndWrongCalls)
{
    test::TempSettings dir;
    // The explicit length keeps the zero bytes, at which a C string would end. Eight bytes are too
    // few even for an empty clan file, which starts with 16 bytes of counts.
    WriteText(dir.Path("bad.cla"), std::string("\x01\0\0\0\0\0\0\0", 8));
    // The unknown page kind is given together with the damaged file: exit code 2 instead of 1
    // shows that a wrong call takes precedence over a bad file.
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* err;
    } cases[] = {
        {{"clan", "show", dir.Path("bad.cla")}, 1, "damaged file"},
        {{"html", "links", dir.Path("bad.cla"), dir.Path("x.html")}, 1, "damaged file"},
        {{"servers", "show", dir.Path("bad.cla")}, 1, "damaged file"},
        {{"clan", "show", dir.Path("none.cla")}, 1, "cannot open"},
        {{"clan", "show"}, 2, "usage"},
        {{"html", "people", dir.Path("bad.cla"), dir.Path("x.html")}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[0] << " " << c.args.back();
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Errors go to the error stream alone, so a program reading the output never gets half a
        // result.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // A damaged input never writes the output file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.Path("x.html"))));
    EXPECT_EQ(RunCli({"--help"}).exitCode, 0);
    // The same call without --help and without a file is a usage error with exit code 2 above.
    EXPECT_EQ(RunCli({"clan", "show", "--help"}).exitCode, 0);
}

TEST(CliServers, FromJsonThenShow)
{
    test::TempSettings dir;
    WriteText(dir.Path("in.json"), R"({"lists": [{"servers": [{"name": "h2", "port": "26900"}]},
                                                  {"servers": [{"name": "q1"}, {"name": "q2"}]}]})");
    auto r = RunCli({"servers", "from-json", dir.Path("in.json"), dir.Path("s.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string bytes;
    ASSERT_TRUE(Archive::ReadFile(dir.Path("s.dat"), bytes));
    // The input names only two lists, but all 25 are written. An empty list takes 6 bytes, so the
    // file has 25 * 6 + 3 * 23 = 219.
    EXPECT_EQ(bytes.size(), 150u + 3 * 23); // 25 empty lists, plus three 23-byte servers

    r = RunCli({"servers", "show", dir.Path("s.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonArray lists = ParseObject(r.out)["lists"].toArray();
    ASSERT_EQ(lists.size(), 25);
    // Input lists are matched to categories by position, so the first one becomes the Hexen II
    // list without naming it.
    EXPECT_EQ(lists[0].toObject()["id"].toInt(), 61449);
    EXPECT_EQ(lists[0].toObject()["name"].toString(), "Hexen II Servers");
    EXPECT_EQ(lists[0].toObject()["servers"].toArray()[0].toObject()["port"].toString(), "26900");
    EXPECT_EQ(lists[1].toObject()["servers"].toArray().size(), 2);
    // Position 13 has no category but still keeps its place, so the positions after it do not
    // shift. The keys must be present with a null value: a missing key would be undefined, for
    // which isNull is false.
    EXPECT_TRUE(lists[13].toObject()["id"].isNull());
    EXPECT_TRUE(lists[13].toObject()["name"].isNull());
    EXPECT_EQ(lists[24].toObject()["name"].toString(), "PainKeep Mod");
}

} // namespace
