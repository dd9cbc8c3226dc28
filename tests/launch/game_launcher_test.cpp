// Starting the game: which program, arguments and working directory each
// kind of server gets, the messages that stop a launch, and a real start.

#include "launch/game_config.h"
#include "launch/game_launcher.h"
#include "recording_user_interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik {
namespace {

using Strings = std::vector<std::string>;

// Fills just the address and the port; everything else keeps the record's defaults. In these tests
// the port text is what decides which game a server belongs to.
ClanServer Server(const std::string& port)
{
    ClanServer s;
    s.m_strIP = "10.0.0.1";
    s.m_strPort = port;
    return s;
}

// Returns the marker "<missing>" when the file can't be opened, so a script that was never written
// shows up in the failure text and can't be confused with one that exists but is empty.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// A Quake tree with id1 and a Hexen II tree with data1 in a scratch folder,
// each game's command pointing into its tree.
class Launcher : public ::testing::Test {
protected:
    // Runs before each test, so every test gets a fresh tree with no script in it. A failed ASSERT
    // here also keeps the test body from running on half a tree.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        quake = m_tmp.path().toStdString() + "/quake";
        hexen = m_tmp.path().toStdString() + "/hexen2";
        // mkpath makes the missing parents too, so this one call creates both the game folder and
        // the data folder inside it.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(quake + "/id1")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(hexen + "/data1")));
        doc.m_strQuakeDir = quake;
        doc.m_strHexenDir = hexen;
        // The programs named here are not created anywhere in the tree. The launch still succeeds
        // in the fixture's tests because the start goes to the recording user interface. The extra
        // argument shows that a command is split into program and arguments.
        doc.m_strQuakeCommand = quake + "/quake -nosound";
        doc.m_strQWCommand = quake + "/qwcl -nosound";
        doc.m_strHexenCommand = hexen + "/h2 -nosound";
    }

    std::string Scratch() const { return m_tmp.path().toStdString(); }

    // The folder is deleted with its contents when the fixture is destroyed. It is declared first
    // and so destroyed last, after the document and user interface that were used with it.
    QTemporaryDir m_tmp;
    std::string quake, hexen;
    ClanDocument doc;
    test::ScopedUserInterface ui;
};

TEST_F(Launcher, EachGameStartsItsCommandInItsDirectoryAfterWritingTheScript)
{
    struct Case {
        std::string port, program, directory, script;
    };
    // The port is compared as text, not as a number: "3000" sorts after "27500" because '3' is
    // greater than '2', so it counts as QuakeWorld although 3000 is below 26000. Quake and
    // QuakeWorld share one folder and script and differ just in the command.
    const Case cases[] = {
        {"26000", quake + "/quake", quake, quake + "/id1/tarvik.cfg"},
        {"27500", quake + "/qwcl", quake, quake + "/id1/tarvik.cfg"},
        {"3000", quake + "/qwcl", quake, quake + "/id1/tarvik.cfg"}, // QuakeWorld by text order
        {"26900", hexen + "/h2", hexen, hexen + "/data1/tarvik.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        ui.ui.starts.clear();
        // The first three rows write the same path. Without this removal, a row that wrote nothing
        // would still find the script of the row before it.
        QFile::remove(QString::fromStdString(c.script));
        const ClanServer server = Server(c.port);

        EXPECT_EQ(LaunchGame(server, doc), LaunchOutcome::Started);
        // An ASSERT, because the next lines index the first start and would read past the end of
        // an empty vector.
        ASSERT_EQ(ui.ui.starts.size(), 1u);
        EXPECT_EQ(ui.ui.starts[0].program, c.program);
        EXPECT_EQ(ui.ui.starts[0].arguments, (Strings{"-nosound", "+exec", "tarvik.cfg"}));
        EXPECT_EQ(ui.ui.starts[0].directory, c.directory);
        // Compares the file with the generator's own output, so this checks that the text reaches
        // the right path unchanged, not what the text says.
        EXPECT_EQ(ReadAll(c.script), GameConfigText(server, doc));
    }
    // The messages are not cleared inside the loop, so this one check covers all four launches.
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST_F(Launcher, TrailingSlashGivesADoubledSeparatorThatStillWorks)
{
    doc.m_strQuakeDir = quake + "/";
    // The plan's data folder comes out with a single slash, while the start directory keeps the
    // trailing slash as given and the script path below gets two. The file system treats both
    // spellings as the same folder, which the last check confirms.
    EXPECT_EQ(PlanLaunch(Server("26000"), doc).dataFolder, quake + "/id1");

    EXPECT_EQ(LaunchGame(Server("26000"), doc), LaunchOutcome::Started);
    ASSERT_EQ(ui.ui.starts.size(), 1u);
    EXPECT_EQ(ui.ui.starts[0].directory, quake + "/");
    EXPECT_EQ(GameConfigPath(Server("26000"), doc), quake + "//id1/tarvik.cfg");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(quake + "/id1/tarvik.cfg")));
}

TEST_F(Launcher, MissingDataFolderStopsWithTheGamesMessage)
{
    struct Case {
        std::string port;
        // Points at the document setting that the row breaks, so one loop can spoil either the
        // Quake or the Hexen II directory.
        std::string* directory;
        std::string value;
        const char* message;
    };
    const Case cases[] = {
        {"26000", &doc.m_strQuakeDir, Scratch() + "/nowhere", "The Quake Directory is Invalid!"},
        {"27500", &doc.m_strQuakeDir, Scratch(), "The Quake Directory is Invalid!"}, // exists, no id1
        {"26900", &doc.m_strHexenDir, quake, "The Hexen2 Directory is Invalid!"}, // no data1 there
        {"26900", &doc.m_strHexenDir, Scratch() + "/plain", "The Hexen2 Directory is Invalid!"}, // data1 is a file
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Scratch() + "/plain")));
    // The temporary QFile creates an empty file named data1 and closes it at the end of the
    // statement. The name then exists but is no folder, so a check for mere existence would
    // wrongly accept it.
    ASSERT_TRUE(QFile(QString::fromStdString(Scratch() + "/plain/data1")).open(QIODevice::WriteOnly));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port + " " + c.value);
        // A copy of the good value, put back at the end of the round so that each row breaks one
        // setting and no more.
        const std::string saved = *c.directory;
        *c.directory = c.value;
        ui.ui.messages.clear();

        EXPECT_EQ(LaunchGame(Server(c.port), doc), LaunchOutcome::InvalidDirectory);
        EXPECT_EQ(ui.ui.MessageTexts(), Strings{c.message});
        *c.directory = saved;
    }
    // Neither this list nor the script is reset between rows, so a start or a write in any of the
    // four rounds would show here.
    EXPECT_TRUE(ui.ui.starts.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(quake + "/id1/tarvik.cfg")));
}

TEST_F(Launcher, EmptyHexenDirectoryLooksForDataAtTheRoot)
{
    doc.m_strHexenDir.clear();
    // An empty directory plus "/data1" gives an absolute path, not one relative to the current
    // folder.
    EXPECT_EQ(PlanLaunch(Server("26900"), doc).dataFolder, "/data1");
    // With such a folder present the launch would get past the folder check and could write its
    // script there, so the test stops before launching.
    if (QFileInfo("/data1").isDir())
        GTEST_SKIP() << "this machine has a /data1 folder";
    EXPECT_EQ(LaunchGame(Server("26900"), doc), LaunchOutcome::InvalidDirectory);
    EXPECT_EQ(ui.ui.MessageTexts(), Strings{"The Hexen2 Directory is Invalid!"});
    EXPECT_TRUE(ui.ui.starts.empty());
}

TEST_F(Launcher, MissingCommandStopsWithTheGamesMessageAndWritesNothing)
{
    struct Case {
        std::string port;
        std::string* command;
        const char* message;
        std::string script;
    };
    const Case cases[] = {
        {"26000", &doc.m_strQuakeCommand, "Missing Quake Command at Options.", quake + "/id1/tarvik.cfg"},
        {"27500", &doc.m_strQWCommand, "Missing QuakeWorld Command at Options.", quake + "/id1/tarvik.cfg"},
        {"26900", &doc.m_strHexenCommand, "Missing Hexen2 Command at Options.", hexen + "/data1/tarvik.cfg"},
    };
    // A command of blanks names no program either.
    for (const std::string blank : {"", "  \t "}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.port + " '" + blank + "'");
            const std::string saved = *c.command;
            *c.command = blank;
            ui.ui.messages.clear();

            EXPECT_EQ(LaunchGame(Server(c.port), doc), LaunchOutcome::MissingCommand);
            EXPECT_EQ(ui.ui.MessageTexts(), Strings{c.message});
            // The tree is new and the script is not written by an earlier row, so its absence
            // shows that the command is checked before the script is written.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(c.script)));
            *c.command = saved;
        }
    }
    EXPECT_TRUE(ui.ui.starts.empty());

    // The folder is checked first: with both missing only its message shows.
    doc.m_strQuakeDir = Scratch() + "/nowhere";
    // Quake now has neither a valid folder nor a command. One message instead of two shows that
    // the launch stops at the first failed check.
    doc.m_strQuakeCommand.clear();
    ui.ui.messages.clear();
    EXPECT_EQ(LaunchGame(Server("26000"), doc), LaunchOutcome::InvalidDirectory);
    EXPECT_EQ(ui.ui.MessageTexts(), Strings{"The Quake Directory is Invalid!"});
}

TEST_F(Launcher, PortsOfNoGameAreNeverLaunched)
{
    // Ports that lie between or below those of the games, and an empty one. The outcome is the
    // sole sign of the refusal: no message, no start, no script.
    for (const std::string port : {"27000", "25000", "26800", ""}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(PlanLaunch(Server(port), doc).kind, GAME_NONE);
        EXPECT_EQ(LaunchGame(Server(port), doc), LaunchOutcome::NotLaunchable);
    }
    EXPECT_TRUE(ui.ui.messages.empty());
    EXPECT_TRUE(ui.ui.starts.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(quake + "/id1/tarvik.cfg")));
}

TEST_F(Launcher, UnwritableScriptIsReportedButTheGameStillStarts)
{
    // A folder where the script should be: no one, not even root, can create it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(quake + "/id1/tarvik.cfg")));

    // The failed write costs one message but doesn't end the launch, so the outcome is still
    // Started and exactly one start is recorded.
    EXPECT_EQ(LaunchGame(Server("26000"), doc), LaunchOutcome::Started);
    EXPECT_EQ(ui.ui.MessageTexts(), Strings{"Unable to make Tarvik.cfg File"});
    EXPECT_EQ(ui.ui.starts.size(), 1u);
}

TEST_F(Launcher, AProgramThatCannotStartIsNotReported)
{
    // Makes the recorder answer that the start failed. It still records the attempt, so one start
    // is expected, and the caller learns of the failure from the outcome alone.
    ui.ui.startSucceeds = false;
    EXPECT_EQ(LaunchGame(Server("26000"), doc), LaunchOutcome::StartFailed);
    EXPECT_EQ(ui.ui.starts.size(), 1u);
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(LaunchArguments, SplitByQuotingRulesWithTheScriptAppended)
{
    struct Case {
        std::string command;
        Strings words;
    };
    // Quotes group words and are dropped: "ctf mod" arrives as one argument. A command without any
    // word gives an empty list, without even the two script words, so there is no risk of "+exec"
    // being taken for the program.
    const Case cases[] = {
        {"/games/quake/quake -nosound", {"/games/quake/quake", "-nosound", "+exec", "tarvik.cfg"}},
        {"\"/home/me/My Games/quake\" -game \"ctf mod\"",
         {"/home/me/My Games/quake", "-game", "ctf mod", "+exec", "tarvik.cfg"}},
        // No shell: its special characters are plain text.
        {"quake $HOME;rm *", {"quake", "$HOME;rm", "*", "+exec", "tarvik.cfg"}},
        // An unclosed quote ends at the end of the command and cannot take
        // the appended words with it.
        {"\"/games/quake/quake -nosound", {"/games/quake/quake -nosound", "+exec", "tarvik.cfg"}},
        // Bytes of any encoding pass unchanged.
        {"/spiele/\xe4rger/quake", {"/spiele/\xe4rger/quake", "+exec", "tarvik.cfg"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchArguments(c.command), c.words) << c.command;
}

// Really starts a small program through the console user interface: it
// records its working directory, its arguments and whether it can see the
// script from there. The path holds a blank to show no shell is involved.
TEST(LaunchGameForReal, StartsDetachedInTheGameDirectory)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString() + "/Quake Games";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir + "/id1")));
    const std::string record = tmp.path().toStdString() + "/record.txt";
    const std::string program = dir + "/quake.sh";
    {
        // The inner block closes the file before the launch. That flushes the script to disk, and
        // Linux refuses to execute a file that is still open for writing.
        QFile f(QString::fromStdString(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The program writes to a ".part" file and renames it when done, so the waiting loop below
        // can't see a half-written record. The relative path in the script test succeeds just when
        // the working directory is the game folder.
        const std::string script = "#!/bin/sh\n"
                                   "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
                                   "  test -f id1/tarvik.cfg && echo script-found; } > '"
            + record
            + ".part'\n"
              "mv '"
            + record + ".part' '" + record + "'\n";
        f.write(script.c_str());
        // Adds the execute bits to the permissions the file already has; a script can't be started
        // directly without them.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    ClanDocument doc;
    doc.m_strQuakeDir = dir;
    // The path is quoted because its folder name holds a blank. "two words" must arrive as one
    // argument, and the quotes around +name must vanish.
    doc.m_strQuakeCommand = "\"" + program + "\" -nosound \"+name\" \"two words\"";

    ConsoleUserInterface console;
    UserInterface* previous = SetUserInterface(&console);
    const LaunchOutcome outcome = LaunchGame(Server("26000"), doc);
    // Restored before the outcome is asserted: a failing ASSERT leaves the test at once and would
    // otherwise leave a pointer to the destroyed local console behind.
    SetUserInterface(previous);
    ASSERT_EQ(outcome, LaunchOutcome::Started);

    // The program runs detached; give it a bounded while to leave its record.
    for (int i = 0; i < 500 && !QFile::exists(QString::fromStdString(record)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait above ends early when the record appears and gives up after 500 rounds of 20 ms,
    // about 10 s.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(record))) << "the started program left no record";

    // The program prints its folder with pwd -P, which resolves symbolic links. The expected path
    // is made canonical as well, or the test would fail where the temporary folder is reached
    // through a link.
    const std::string expected = QFileInfo(QString::fromStdString(dir)).canonicalFilePath().toStdString()
        + "\n"
          "-nosound\n+name\ntwo words\n+exec\ntarvik.cfg\nscript-found\n";
    EXPECT_EQ(ReadAll(record), expected);
}

} // namespace
} // namespace tarvik
