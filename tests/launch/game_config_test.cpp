// The game script: its exact bytes per game, where it goes, and what happens
// when it cannot be written.

#include "launch/game_config.h"
#include "recording_user_interface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty file
// and shows plainly in a failed comparison.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

ClanServer Server(const std::string& ip, const std::string& port)
{
    ClanServer s;
    s.m_strIP = ip;
    s.m_strPort = port;
    return s;
}

// One game's document and the script it must give. setUp is a plain function pointer, so the
// lambdas passed for it cannot capture anything.
struct ScriptCase {
    const char* label;
    std::string port;
    void (*setUp)(ClanDocument&);
    std::string bytes;
};

// GoogleTest finds this by argument type and prints the label. Without it a failure would show the
// raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.label;
}

class ScriptBytes : public ::testing::TestWithParam<ScriptCase> { };

// Compares the script as one string, so the order of the lines, blank lines and line endings all
// count.
TEST_P(ScriptBytes, MatchExactly)
{
    ClanDocument doc;
    GetParam().setUp(doc);
    EXPECT_EQ(GameConfigText(Server("10.0.0.1", GetParam().port), doc), GetParam().bytes);
}

// Lines end in CR CR LF, as if each LF of a text already ending in CR LF were written as CR LF
// once more. The port decides on the QuakeWorld lines by comparison as text with "27000": "26000"
// and "26900" sort below it, "27500" and "3000" do not.
INSTANTIATE_TEST_SUITE_P(Games, ScriptBytes,
                         ::testing::Values(
                             // A quote inside the name is kept as typed; an empty custom text is an empty line.
                             ScriptCase{"Quake", "26000",
                                        [](ClanDocument& d) {
                                            d.m_player.m_strName = "Ra\"zor";
                                            // The top colour is written first, so 4 and 13 give
                                            // "color 4 13".
                                            d.m_player.m_nTopColor = 4;
                                            d.m_player.m_nBottomColor = 13;
                                        },
                                        "name \"Ra\"zor\"\r\r\n"
                                        "color 4 13\r\r\n"
                                        "\r\r\n"
                                        "echo connect to 10.0.0.1::26000\r\r\n"
                                        "connect 10.0.0.1::26000\r\r\n"},
                             // Default game settings; a custom text of two lines gets 0D 0D 0A on both.
                             ScriptCase{"QuakeWorld", "27500",
                                        [](ClanDocument& d) {
                                            d.m_player.m_strEmail = "me@clan.example";
                                            // The CR LF inside the text becomes CR CR LF like the
                                            // other line ends, and the missing end of the last
                                            // line is added.
                                            d.m_gameOption.m_strCustomConfig = "bind x +jump\r\nsensitivity 5";
                                        },
                                        "name \"NewPlayer\"\r\r\n"
                                        "color 0 0\r\r\n"
                                        "bind x +jump\r\r\n"
                                        "sensitivity 5\r\r\n"
                                        "noskin 0\r\r\n"
                                        "password \r\r\n"
                                        "spectator 0\r\r\n"
                                        "setinfo e-mail me@clan.example\r\r\n"
                                        "skin white\r\r\n"
                                        "cl_nodelta 0\r\r\n"
                                        "cl_PlayerPredict 0\r\r\n"
                                        "rate 2500\r\r\n"
                                        "pushlatency -60\r\r\n"
                                        "r_netgraph 0\r\r\n"
                                        "echo connect to 10.0.0.1::27500\r\r\n"
                                        "connect 10.0.0.1::27500\r\r\n"},
                             // "3000" sorts after "27000", so it gets the QuakeWorld lines; flags
                             // are written as 0 or 1 whatever number a clan file held.
                             ScriptCase{"PortTextOrder", "3000",
                                        [](ClanDocument& d) {
                                            d.m_player.m_strSkin = "base";
                                            // Starts from a default GameOption, whose custom text
                                            // is empty. That still gives a line of its own, the
                                            // blank one after the colours.
                                            d.m_gameOption = GameOption{};
                                            d.m_gameOption.m_bNoSkin = 7;
                                            d.m_gameOption.m_strPassword = "s3cret";
                                            d.m_gameOption.m_bSpectator = 1;
                                            d.m_gameOption.m_bNoDelta = 1;
                                            d.m_gameOption.m_bPlayerPredict = 1;
                                            d.m_gameOption.m_nRate = 10000;
                                            // Held as a positive number and written with a minus
                                            // sign: 120 gives "pushlatency -120".
                                            d.m_gameOption.m_nPushLatency = 120;
                                            d.m_gameOption.m_bNetGraph = 1;
                                        },
                                        "name \"NewPlayer\"\r\r\n"
                                        "color 0 0\r\r\n"
                                        "\r\r\n"
                                        "noskin 1\r\r\n"
                                        "password s3cret\r\r\n"
                                        "spectator 1\r\r\n"
                                        "setinfo e-mail \r\r\n"
                                        "skin base\r\r\n"
                                        "cl_nodelta 1\r\r\n"
                                        "cl_PlayerPredict 1\r\r\n"
                                        "rate 10000\r\r\n"
                                        "pushlatency -120\r\r\n"
                                        "r_netgraph 1\r\r\n"
                                        "echo connect to 10.0.0.1::3000\r\r\n"
                                        "connect 10.0.0.1::3000\r\r\n"},
                             // Hexen II sorts below "27000": no QuakeWorld lines even with settings made.
                             ScriptCase{"HexenII", "26900",
                                        [](ClanDocument& d) {
                                            d.m_player.m_strName = "Paladin";
                                            d.m_player.m_nTopColor = 2;
                                            d.m_player.m_nBottomColor = 9;
                                            // Set so that a QuakeWorld line slipping into this
                                            // script would show: the expected text has no password
                                            // line, though the custom text still comes through.
                                            d.m_gameOption.m_strPassword = "s3cret";
                                            d.m_gameOption.m_strCustomConfig = "playerclass 1";
                                        },
                                        "name \"Paladin\"\r\r\n"
                                        "color 2 9\r\r\n"
                                        "playerclass 1\r\r\n"
                                        "echo connect to 10.0.0.1::26900\r\r\n"
                                        "connect 10.0.0.1::26900\r\r\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(GameConfig, ServerAddressCannotAddConsoleCommands)
{
    // An address taken from a server-list page, crafted to run commands.
    ClanDocument doc;
    const std::string bytes = GameConfigText(Server("10.0.0.1\nunbindall;quit", "26000\r\n\"bind"), doc);
    EXPECT_EQ(bytes,
              "name \"NewPlayer\"\r\r\n"
              "color 0 0\r\r\n"
              "\r\r\n"
              "echo connect to 10.0.0.1unbindallquit::26000bind\r\r\n"
              "connect 10.0.0.1unbindallquit::26000bind\r\r\n");
}

// Port 26900 selects the Hexen II directory and "data1", the other ports the Quake directory and
// "id1". The parts are joined as plain text, so a trailing slash gives "//" and an empty directory
// gives a path from the root.
TEST(GameConfig, PathFollowsTheGameAndKeepsTheDirectoryAsTyped)
{
    struct Case {
        std::string port, quakeDir, hexenDir, path;
    };
    const Case cases[] = {
        {"26000", "/games/quake", "/games/hexen2", "/games/quake/id1/tarvik.cfg"},
        {"26000", "/games/quake/", "/games/hexen2", "/games/quake//id1/tarvik.cfg"},
        {"27500", "/games/quake", "/games/hexen2", "/games/quake/id1/tarvik.cfg"},
        {"3000", "/games/quake", "/games/hexen2", "/games/quake/id1/tarvik.cfg"},
        {"26900", "/games/quake", "/games/hexen2", "/games/hexen2/data1/tarvik.cfg"},
        {"26900", "/games/quake", "", "/data1/tarvik.cfg"},
    };
    for (const Case& c : cases) {
        ClanDocument doc;
        // Both directories are set whatever the port, so a choice of the wrong one shows up in the
        // path.
        doc.m_strQuakeDir = c.quakeDir;
        doc.m_strHexenDir = c.hexenDir;
        EXPECT_EQ(GameConfigPath(Server("10.0.0.1", c.port), doc), c.path) << c.port << " " << c.quakeDir;
    }
}

TEST(GameConfig, ReplacesAnOlderLongerScript)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string quake = tmp.path().toStdString();
    ASSERT_TRUE(QDir(tmp.path()).mkdir("id1"));
    const std::string path = quake + "/id1/tarvik.cfg";
    {
        // The 4096 bytes are longer than the new script, so a write that did not cut the file
        // first would leave a tail of x. The block closes the file before it is written again.
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    ClanDocument doc;
    doc.m_strQuakeDir = quake;
    const ClanServer server = Server("10.0.0.1", "26000");
    // Collects the messages shown while it is in scope, so it has to be created before the write
    // under test.
    test::ScopedUserInterface ui;

    EXPECT_TRUE(WriteGameConfig(server, doc));
    EXPECT_EQ(ReadAll(path), GameConfigText(server, doc));
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(GameConfig, UnwritableScriptIsReportedAndNothingIsLeft)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ClanDocument doc;
    // The writer does not create the game folder, so opening the script fails.
    doc.m_strQuakeDir = tmp.path().toStdString(); // no id1 folder inside
    test::ScopedUserInterface ui;

    EXPECT_FALSE(WriteGameConfig(Server("10.0.0.1", "26000"), doc));
    // The whole list is compared: the user is told once, with no second message.
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{"Unable to make Tarvik.cfg File"});
    EXPECT_FALSE(QFile::exists(tmp.filePath("id1/tarvik.cfg")));

    // A full disk shows only when the data is flushed: still a failure.
    if (QFile::exists("/dev/full")) {
        // This Linux device can be opened but refuses data as if the disk were full, so a writer
        // that checked only the opening would report success.
        EXPECT_FALSE(WriteGameConfigTo("/dev/full", Server("10.0.0.1", "26000"), doc));
    }
}

// One launch's choices: which lines of a QuakeWorld script they change.
struct ChoiceCase {
    // Names the case in the test's name and in failure output.
    const char* label;
    std::string port;
    std::string storedPassword;
    // The first member asks for spectator mode, the second is an optional password. Without a
    // value there, the stored password stays in use.
    LaunchChoices choices;
    std::string passwordLine; // "" where the game has no such line
    std::string spectatorLine;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.label;
}

class LaunchChoiceLines : public ::testing::TestWithParam<ChoiceCase> { };

// Builds the script twice from the same document, without and with the choices, and compares line
// by line. Lines other than password and spectator must be the same in both.
TEST_P(LaunchChoiceLines, ReplaceOnlyTheirOwnLines)
{
    const ChoiceCase& c = GetParam();
    ClanDocument doc;
    doc.m_gameOption.m_strPassword = c.storedPassword;
    const std::string plain = GameConfigText(Server("10.0.0.1", c.port), doc);
    const std::string chosen = GameConfigText(Server("10.0.0.1", c.port), doc, c.choices);

    auto lines = [](const std::string& bytes) {
        std::vector<std::string> out;
        std::size_t from = 0;
        // Cuts at each CR CR LF and goes on three characters later, so "a\r\r\n\r\r\n" gives "a"
        // and an empty line. Text after the last line end would be left out.
        for (std::size_t at; (at = bytes.find("\r\r\n", from)) != std::string::npos; from = at + 3)
            out.push_back(bytes.substr(from, at - from));
        return out;
    };
    const auto before = lines(plain), after = lines(chosen);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // With a start position of 0, rfind looks at the beginning of the line only, so this tests
        // for a prefix.
        if (after[i].rfind("password ", 0) == 0)
            EXPECT_EQ(after[i], c.passwordLine);
        else if (after[i].rfind("spectator ", 0) == 0)
            EXPECT_EQ(after[i], c.spectatorLine);
        else
            EXPECT_EQ(after[i], before[i]) << "line " << i;
    }
    // An empty expected line marks a game without password and spectator lines. The choices must
    // then leave the whole script as it was.
    if (c.passwordLine.empty()) {
        EXPECT_EQ(chosen, plain);
    }
}

// A stored password is written bare, a typed one in quotes so that "s3cret word" stays one
// argument. Quotes, semicolons and newlines inside it are dropped: x";quit followed by a newline
// and bind comes out as "xquitbind".
INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchChoiceLines,
    ::testing::Values(
        ChoiceCase{"OrdinaryLaunchKeepsStoredValues", "27500", "stored", {}, "password stored", "spectator 0"},
        ChoiceCase{"SpectatorLaunch", "27500", "", {true, std::nullopt}, "password ", "spectator 1"},
        ChoiceCase{"TypedPasswordReplacesStoredOne",
                   "27500",
                   "stored",
                   {false, "s3cret word"},
                   "password \"s3cret word\"",
                   "spectator 0"},
        ChoiceCase{"TypedPasswordCannotAddCommands",
                   "27500",
                   "",
                   {true, "x\";quit\nbind"},
                   "password \"xquitbind\"",
                   "spectator 1"},
        // Quake servers have neither line; the choices change nothing.
        ChoiceCase{"QuakeServerIgnoresChoices", "26000", "", {true, "pw"}, "", ""}));

// The rule's value works as two bits: 1 asks players for a password, 2 asks spectators, and 3,
// being 1 + 2, asks both. The rule's name is matched without regard to case, and a value that is
// not a number counts as none.
TEST(GameConfig, PasswordNeedsComeFromTheNeedpassRule)
{
    struct Case {
        std::string port;
        std::vector<std::string> rules;
        bool player, spectator;
    } cases[] = {
        {"27500", {}, false, false},
        {"27500", {"hostname=x", "needpass=1"}, true, false},
        {"27500", {"NeedPass=2"}, false, true},
        {"27500", {"needpass=3"}, true, true},
        {"27500", {"needpass=junk"}, false, false},
        {"26000", {"needpass=3"}, false, false}, // only QuakeWorld asks
    };
    for (const Case& c : cases) {
        ClanServer s = Server("10.0.0.1", c.port);
        s.m_rules = c.rules;
        // The second argument says whether the user joins as a spectator, so the same server may
        // need a password for one role and not for the other.
        EXPECT_EQ(LaunchNeedsPassword(s, false), c.player) << c.port << " " << c.rules.size();
        EXPECT_EQ(LaunchNeedsPassword(s, true), c.spectator) << c.port << " " << c.rules.size();
    }
}

// Writes one script without and one with a typed password, and checks who may read the second.
TEST(GameConfig, ScriptWithAPasswordIsPrivate)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ClanDocument doc;
    const std::string open = tmp.filePath("open.cfg").toStdString();
    const std::string secret = tmp.filePath("secret.cfg").toStdString();
    ASSERT_TRUE(WriteGameConfigTo(open, Server("10.0.0.1", "27500"), doc));
    ASSERT_TRUE(WriteGameConfigTo(secret, Server("10.0.0.1", "27500"), doc, {false, "pw"}));
    // Both bits must be off, so that other accounts on the machine cannot read the password from
    // the file.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(secret)) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_NE(ReadAll(secret).find("password \"pw\""), std::string::npos);
    // The choice belongs to one launch: the script written without it must not contain the typed
    // password.
    EXPECT_EQ(ReadAll(open).find("pw"), std::string::npos);
}

} // namespace
} // namespace tarvik
