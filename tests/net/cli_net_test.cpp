// tarvik-cli fetch / mail / news: argument handling and file safety.

#include "temp_settings.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>

namespace tarvik {
namespace {

// Standard output is not kept; these tests judge the exit code and the messages on stderr.
struct CliRun {
    int code;
    std::string err;
};

// Runs the program to its end without a shell, so arguments arrive exactly as listed, blanks and
// all.
CliRun Cli(const QStringList& args)
{
    QProcess p;
    p.start(TARVIK_CLI, args);
    p.waitForStarted(10000);
    // Closing the input gives a command that reads it, such as one taking a text from there, an
    // immediate end of file instead of a wait.
    p.closeWriteChannel();
    // A command that hangs is killed after 30 seconds, so that it fails its test and does not
    // block the whole run.
    if (!p.waitForFinished(30000))
        p.kill();
    return {p.exitCode(), p.readAllStandardError().toStdString()};
}

TEST(CliNet, UsageErrors)
{
    // The two --source rows differ in what is wrong: the first has the "number=address" form but a
    // number refused for quake, the second lacks the number altogether.
    const QStringList cases[] = {
        {"fetch"},
        {"fetch", "quake2", "--servers", "x.dat"},
        {"fetch", "quake"},
        {"fetch", "quake", "--servers"},
        {"fetch", "quake", "--servers", "x.dat", "--source", "62099=http://x/"},
        {"fetch", "quake", "--servers", "x.dat", "--source", "http://x/"},
        {"fetch", "quake", "--servers", "x.dat", "--bogus"},
        {"mail", "--host", "h", "--from", "a@b"},
        {"mail", "--host", "h", "--from", "a@b", "--subject"},
        {"news", "--host", "h"},
        {"news", "--account", "a", "extra"},
    };
    for (const auto& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("usage: tarvik-cli "), std::string::npos) << args.join(' ').toStdString();
    }
}

TEST(CliNet, ADamagedServerListFileIsLeftAlone)
{
    test::TempSettings dir;
    const std::string path = dir.Path("tkservers.dat");
    // The length is given because of the zero byte: two bytes plus the seven of "garbage" make 9.
    // Without it the string would end after the first byte.
    const std::string damaged("\x05\x00garbage", 9);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the file.
    std::ofstream(path, std::ios::binary).write(damaged.data(), std::streamsize(damaged.size()));
    // The source address points to a port where no answer is expected, so the message about the
    // file shows that the file decides the outcome.
    const CliRun r = Cli(
        {"fetch", "hexen2", "--servers", QString::fromStdString(path), "--source", "62001=http://127.0.0.1:1/never"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("damaged file"), std::string::npos) << r.err;
    std::ifstream in(path, std::ios::binary);
    // Compared byte for byte, so even a rewrite with equivalent content would fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST(CliNet, FailuresExitOne)
{
    const CliRun news = Cli({"news", "--host", "127.0.0.1:1", "--account", "x"});
    EXPECT_EQ(news.code, 1);
    // the socket step's log line, then the user's message
    EXPECT_EQ(news.err, "[Socket.Connect]: connection refused\nMaster, I failed to retrieve Tarvik News for you.\n");
    // The argument list is complete, hence exit code 1 and not 2. Unlike news, mail adds no
    // message of its own after the log line.
    const CliRun mail = Cli({"mail", "--host", "127.0.0.1:1", "--from", "a@b", "--subject", "s"});
    EXPECT_EQ(mail.code, 1);
    EXPECT_EQ(mail.err, "[Socket.Connect]: connection refused\n");
}

} // namespace
} // namespace tarvik
