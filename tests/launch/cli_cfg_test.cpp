// tarvik-cli cfg: the same bytes as the launcher, and clear failures.

#include "launch/game_config.h"
#include "platform/archive.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// An exit code of -1 means the tool gave no code of its own, because it hung, crashed or did not
// start. The tests expect 0, 1 or 2 from it.
struct CliRun {
    int exitCode = -1;
    std::string err;
};

CliRun RunCli(const QStringList& args)
{
    QProcess p;
    // Arguments go over as a list without a shell, so spaces in a temporary path need no quoting.
    p.start(QStringLiteral(TARVIK_CLI), args);
    CliRun r;
    if (!p.waitForFinished(30000)) {
        // Killed and then waited for, so that the child is gone before the QProcess object is
        // destroyed.
        p.kill();
        p.waitForFinished(5000);
        r.err = "tarvik-cli did not finish";
        return r;
    }
    // After a crash exitCode() has no meaning, so the exit status is looked at first.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Saves a clan file and keeps the document it came from. The tool reads the file while the test
// builds the expected script from the document, so a value lost in storing shows up as a
// difference.
class CliCfg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        doc.m_player.m_strName = "Ra\"zor";
        doc.m_player.m_nTopColor = 4;
        doc.m_player.m_nBottomColor = 13;
        doc.m_player.m_strEmail = "me@clan.example";
        doc.m_gameOption.m_strPassword = "s3cret";
        doc.m_gameOption.m_strCustomConfig = "bind x +jump\r\nsensitivity 5";
        Archive ar;
        doc.Serialize(ar);
        ASSERT_TRUE(Archive::WriteFile(clan.toStdString(), ar.Bytes()));
    }
    QString Path(const char* name) const { return m_tmp.filePath(QString::fromLatin1(name)); }

    // Must stay declared before clan: members are initialised in this order, and clan's
    // initialiser calls Path(), which uses the folder.
    QTemporaryDir m_tmp;
    ClanDocument doc;
    const QString clan = Path("clan.cla");
};

TEST_F(CliCfg, WritesWhatTheLauncherWrites)
{
    // The first port gives a plain Quake script, the other two give one with the QuakeWorld lines,
    // such as password and rate.
    for (const char* endpoint : {"10.0.0.1:26000", "10.0.0.1:27500", "qw.example.org:3000"}) {
        SCOPED_TRACE(endpoint);
        const QString out = Path("tarvik.cfg");
        const CliRun r = RunCli({"cfg", clan, endpoint, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const std::string text(endpoint);
        ClanServer server;
        server.m_strIP = text.substr(0, text.rfind(':'));
        server.m_strPort = text.substr(text.rfind(':') + 1);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), GameConfigText(server, doc));
    }
}

TEST_F(CliCfg, BadCallsAndFilesFailClearly)
{
    QFile damaged(Path("damaged.cla"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros.
    damaged.write("\x05\x00\x00", 3);
    damaged.close();

    // Exit code 2 stands for a wrong call and 1 for a file that cannot be read or written. The
    // text needs only to occur somewhere in the error output.
    struct Case {
        QStringList args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"cfg", clan, "10.0.0.1:26000"}, 2, "expected FILE.cla HOST:PORT OUT.cfg"},
        {{"cfg", clan, "10.0.0.1", Path("a.cfg")}, 2, "expected HOST:PORT"},
        {{"cfg", clan, ":26000", Path("a.cfg")}, 2, "expected HOST:PORT"},
        {{"cfg", clan, "10.0.0.1:", Path("a.cfg")}, 2, "expected HOST:PORT"},
        {{"cfg", Path("missing.cla"), "10.0.0.1:26000", Path("a.cfg")}, 1, "cannot open"},
        {{"cfg", Path("damaged.cla"), "10.0.0.1:26000", Path("a.cfg")}, 1, "damaged file"},
        {{"cfg", clan, "10.0.0.1:26000", Path("no/such/dir/a.cfg")}, 1, "Unable to make Tarvik.cfg File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Checked once after the loop, as the rows with a usable output path share a.cfg and not one
    // of them may create it.
    EXPECT_FALSE(QFile::exists(Path("a.cfg")));
}

} // namespace
} // namespace tarvik
