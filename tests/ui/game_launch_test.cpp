// Launching from the window: the selected row's server is found in the
// mode's list and started through the launcher, with the window's own
// program starter; messages and the modes that launch nothing.

#include "ui/dialogs/game_launch.h"

#include "data/categories.h"
#include "dialog_test_support.h"
#include "ui/app/qt_user_interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

// Exercises LaunchSelectedServer twice: once with a real process, once where nothing may start.
// The first test builds a game directory with a shell script as the program, launches through a
// QtUserInterface, then reads what the script recorded and the config file the launch wrote. The
// second uses a recording interface and checks the outcomes, the message texts and the empty list
// of starts.
ClanServer Server(const std::string& ip, const std::string& port)
{
    ClanServer s;
    s.m_strIP = ip;
    s.m_strPort = port;
    return s;
}

// A file that cannot be opened reads as "<missing>", so a comparison can tell it from an empty
// one.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
}

TEST(GameLaunch, TheSelectedServerStartsAStandInGameInItsDirectory)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString() + "/quake";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir + "/id1")));
    const std::string record = tmp.path().toStdString() + "/record.txt";
    const std::string program = dir + "/qwcl.sh";
    {
        QFile f(QString::fromStdString(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a .part file and renames it last, so once record.txt exists it is
        // complete and the wait below cannot lead to reading half of it.
        const std::string script = "#!/bin/sh\n"
                                   "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
            + record
            + ".part'\n"
              "mv '"
            + record + ".part' '" + record + "'\n";
        f.write(script.c_str());
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    ClanDocument doc;
    doc.m_strQuakeDir = dir;
    doc.m_strQWCommand = "\"" + program + "\" -nosound";
    doc.GetCategoryList(IDS_QW_DEATHMATCH).AddServer(Server("10.0.0.1", "26000"));
    // With two servers in the list, the connect line checked at the end shows that address and
    // port picked the row.
    doc.GetCategoryList(IDS_QW_DEATHMATCH).AddServer(Server("10.0.0.2", "27500"));

    QtUserInterface window;
    UserInterface* previous = SetUserInterface(&window);
    const auto outcome = LaunchSelectedServer(doc, IDS_QW_DEATHMATCH, "10.0.0.2", "27500");
    // The old interface goes back before the next ASSERT, because a failing ASSERT returns at once
    // and would leave a pointer to the local window installed.
    SetUserInterface(previous);
    ASSERT_EQ(outcome, LaunchOutcome::Started);
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(QString::fromStdString(record)); }, 10000));
    // pwd -P prints the directory with symbolic links resolved, hence the canonical path on this
    // side.
    EXPECT_EQ(ReadAll(record),
              QFileInfo(QString::fromStdString(dir)).canonicalFilePath().toStdString()
                  + "\n-nosound\n+exec\ntarvik.cfg\n");
    EXPECT_NE(ReadAll(dir + "/id1/tarvik.cfg").find("connect 10.0.0.2::27500"), std::string::npos);
}

TEST(GameLaunch, MessagesAndModesThatLaunchNothing)
{
    test::ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
    doc.m_strQuakeDir = "/nonexistent/quake";
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("10.0.0.1", "26000"));
    doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(Server("10.0.0.3", "27000"));

    EXPECT_EQ(LaunchSelectedServer(doc, IDS_QUAKE_SERVERS, "10.0.0.1", "26000"), LaunchOutcome::InvalidDirectory);
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"The Quake Directory is Invalid!"}));
    // Members, wars and links never launch; neither does a server not in the list.
    for (long mode : {0L, 1L, 3L})
        EXPECT_EQ(LaunchSelectedServer(doc, mode, "10.0.0.1", "26000"), std::nullopt);
    EXPECT_EQ(LaunchSelectedServer(doc, IDS_QUAKE_SERVERS, "10.0.0.1", "26001"), std::nullopt);
    // A master server in the frequent list (mode 2) is found but not launched.
    EXPECT_EQ(LaunchSelectedServer(doc, 2, "10.0.0.3", "27000"), LaunchOutcome::NotLaunchable);
    // Still the one text from the invalid directory: the later calls added no message.
    EXPECT_EQ(ui.ui.Texts().size(), 1u);
    EXPECT_TRUE(ui.ui.starts.empty());
}

} // namespace
} // namespace tarvik::ui
