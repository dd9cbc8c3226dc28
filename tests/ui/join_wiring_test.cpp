// Joining from the window: the server context menu's spectator and watch
// items by game, the game script of spectator and password launches (the
// password nowhere else on disk), and the slot watch against a simulated
// full server: one launch when a slot frees, every way of stopping it, and
// never a refresh beside it.
#include "shell_fixture.h"

#include "launch/game_config.h"
#include "refresh/auto_refresh_settings.h"
#include "simulator.h"
#include "ui/app/auto_refresh.h"
#include "ui/app/command_wiring.h"
#include "ui/app/join_wiring.h"
#include "ui/dialogs/password_dialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// What the stand-in game was started with.
struct Launched {
    std::string port;
    LaunchChoices choices;
};

// Puts a JoinWiring on the window of ShellTest and records what comes out of it: launches from the
// replaced launcher, ends from watchEnded and statuses from the status bar. Tests that run several
// cases clear these lists themselves between cases.
class JoinTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        join = std::make_unique<JoinWiring>(*frame, *doc);
        // Reports Started without starting a program, so a launch is visible only as an entry in
        // launches.
        join->SetLauncher([this](const ClanServer& server, const LaunchChoices& choices) {
            launches.push_back({server.m_strPort, choices});
            return LaunchOutcome::Started;
        });
        // The second value is the watch's time limit. At 20 s it is longer than the 10 s default
        // of WaitFor, so a watch that fails to end fails the wait before the limit can end it.
        join->SetWatchTiming({std::chrono::milliseconds(50), std::chrono::seconds(20)});
        QObject::connect(join.get(), &JoinWiring::watchEnded, [this](int end) { ends.push_back(end); });
        QObject::connect(frame->statusBar(), &QStatusBar::messageChanged,
                         [this](const QString& text) { statuses << text; });
    }
    void TearDown() override
    {
        // The wiring goes first: it was built on references to the frame and the document, and a
        // watch still running would be asking the simulator.
        join.reset();
        simulator.Stop();
        ShellTest::TearDown();
    }
    // A QuakeWorld server with two slots, full while "Zed" plays: he leaves
    // after leaveAfter answers (0: never).
    ClanServer StartFullServer(int leaveAfter)
    {
        sim::SimServerConfig c;
        c.kind = sim::SimKind::QuakeWorld;
        c.name = "Full House";
        c.map = "dm6";
        c.maxPlayers = 2;
        // Two players in two slots make the server full from the first answer.
        c.players.resize(2);
        c.players[0].name = "Ace";
        c.players[1].name = "Zed";
        c.players[1].leaveAfter = leaveAfter;
        std::string error;
        EXPECT_TRUE(simulator.Start({c}, error)) << error;
        // The simulator's port is known only after Start, so the entry is built from Ports() and
        // not from a fixed number.
        ClanServer s = MakeServer("Full House", "127.0.0.1", std::to_string(simulator.Ports().at(0)));
        // Both sides are compared as text, which orders five-digit ports the same way as their
        // numbers.
        EXPECT_GE(s.m_strPort, "27500") << "the port decides the game; the kernel gave a low one";
        return s;
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 10000)
    {
        // Polls every 20 ms through qWait, which keeps the event loop running; a plain sleep would
        // hold up the timers and sockets being waited for. The time is counted in steps, so a slow
        // condition can make the real wait longer than ms.
        for (int waited = 0; waited < ms; waited += 20) {
            if (done())
                return true;
            QTest::qWait(20);
        }
        // One last look after the final wait, so a condition met during the last 20 ms still
        // counts.
        return done();
    }
    // Adds to the category without emptying it first, so a caller that selects repeatedly in one
    // mode must clear the list itself. The index is a row of the view, and the tests rely on rows
    // standing in the order the servers were added.
    void Select(int mode, const std::vector<ClanServer>& servers, std::size_t which)
    {
        for (const ClanServer& s : servers)
            doc->GetCategoryList(mode).AddServer(s);
        frame->SetViewMode(mode);
        View().clearSelection();
        View().SelectKey(View().Model().RowKey(int(which)));
    }

    sim::Simulator simulator;
    std::unique_ptr<JoinWiring> join;
    std::vector<Launched> launches;
    std::vector<int> ends;
    QStringList statuses;
};

// Finds an action by its object name, so the caption can change freely. A null result is
// meaningful: the member list test expects it.
QAction* ActionNamed(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

} // namespace

TEST_F(JoinTest, ContextMenuOffersSpectatorOnQuakeWorldAndTheWatchOnQuakeAndQuakeWorld)
{
    struct Case {
        const char* port;
        bool spectate;
        bool watch;
    };
    // Row i here belongs to cases[i] below, so both arrays must keep the same order.
    const std::vector<ClanServer> servers{MakeServer("quake", "10.0.0.1", "26000"),
                                          MakeServer("world", "10.0.0.2", "27500"),
                                          MakeServer("hexen", "10.0.0.3", "26900")};
    const Case cases[] = {{"26000", false, true}, {"27500", true, true}, {"26900", false, false}};
    // The same three servers go through a QuakeWorld category and the frequent list with the same
    // expectations, so the items must follow the server's game and not the category shown.
    for (int mode : {int(IDS_QW_DEATHMATCH), int(ID_FREQUENT)}) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Select appends, so without this the second round would show six rows and the third
            // nine.
            doc->GetCategoryList(mode).RemoveAllServers();
            Select(mode, servers, i);
            std::unique_ptr<QMenu> menu(View().BuildContextMenu(nullptr));
            QAction* spectate = ActionNamed(*menu, "launchSpectator");
            QAction* watch = ActionNamed(*menu, "watchSlot");
            // A missing action must end the test here, since the next lines dereference both
            // pointers.
            ASSERT_TRUE(spectate && watch) << mode;
            EXPECT_EQ(spectate->isEnabled(), cases[i].spectate) << cases[i].port;
            EXPECT_EQ(watch->isEnabled(), cases[i].watch) << cases[i].port;
        }
    }
    // Without a selected server both are greyed; the member list has neither.
    View().clearSelection();
    std::unique_ptr<QMenu> none(View().BuildContextMenu(nullptr));
    EXPECT_FALSE(ActionNamed(*none, "launchSpectator")->isEnabled());
    EXPECT_FALSE(ActionNamed(*none, "watchSlot")->isEnabled());
    frame->SetViewMode(kMembersMode);
    std::unique_ptr<QMenu> members(View().BuildContextMenu(nullptr));
    EXPECT_EQ(ActionNamed(*members, "launchSpectator"), nullptr);
    EXPECT_EQ(ActionNamed(*members, "watchSlot"), nullptr);
}

// The real launcher writes the game script; the recording interface stands
// in for the program start.
TEST_F(JoinTest, SpectatorAndPasswordLaunchesWriteTheirChoicesIntoThatLaunchsScriptOnly)
{
    const QString quake = QString::fromStdString(settings.Dir()) + QStringLiteral("/quake");
    ASSERT_TRUE(QDir().mkpath(quake + QStringLiteral("/id1")));
    doc->m_strQuakeDir = quake.toStdString();
    doc->m_strQWCommand = "qwcl -nosound";
    // With no password in the game options, the first case below can expect an empty password
    // line.
    doc->m_gameOption.m_strPassword.clear();
    // Replaces the recording launcher of SetUp, because this test needs the script file that
    // LaunchGame writes.
    join->SetLauncher(
        [this](const ClanServer& server, const LaunchChoices& choices) { return LaunchGame(server, *doc, choices); });
    const std::string script = quake.toStdString() + "/id1/tarvik.cfg";
    auto read = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    };
    const std::string secret = "Tr1cky pass";

    struct Case {
        const char* needpass; // the server's rule, or nullptr
        bool spectator;
        // An empty optional means two things in the table: no answer is needed when asked is
        // false, and the prompt was cancelled when asked is true.
        std::optional<std::string> typed; // the prompt's answer
        bool asked;
        bool started;
        std::vector<std::string> lines; // in the script
    };
    // The needpass values show who is asked: 1 asks a player but not a spectator, 2 asks a
    // spectator, and 3 asks a player too. Without the rule nobody is asked.
    const std::vector<Case> cases{
        {nullptr, false, {}, false, true, {"spectator 0", "password \r"}},
        {nullptr, true, {}, false, true, {"spectator 1"}},
        {"1", false, secret, true, true, {"spectator 0", "password \"" + secret + "\""}},
        {"1", true, {}, false, true, {"spectator 1"}}, // players' password only
        {"2", true, secret, true, true, {"spectator 1", "password \"" + secret + "\""}},
        {"3", false, std::nullopt, true, false, {}}, // cancelled: nothing starts
    };
    for (const Case& c : cases) {
        ClanServer server = MakeServer("Locked", "10.0.0.9", "27500");
        if (c.needpass)
            server.m_rules.push_back(std::string("needpass=") + c.needpass);
        // Removes the script of the previous case; otherwise the cancelled launch would find an
        // old file where it expects "<missing>".
        QFile::remove(QString::fromStdString(script));
        int asked = 0;
        join->SetPasswordPrompt([&](const ClanServer&, bool) {
            ++asked;
            return c.typed;
        });
        // The recording interface keeps every start of the test, so each case counts only the
        // growth. A started case goes from, say, 2 to 3.
        const std::size_t before = scoped.ui.starts.size();
        const auto outcome = join->Launch(server, c.spectator);
        EXPECT_EQ(asked, c.asked ? 1 : 0) << c.needpass;
        EXPECT_EQ(scoped.ui.starts.size() - before, c.started ? 1u : 0u) << c.needpass;
        // After a cancelled prompt there is no outcome and no script at all, so the checks on the
        // script's text are skipped.
        if (!c.started) {
            EXPECT_FALSE(outcome.has_value());
            EXPECT_EQ(read(script), "<missing>");
            continue;
        }
        const std::string text = read(script);
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        // Guards against a password carried over from an earlier launch: the fourth case runs
        // right after one in which the secret was typed and must not show it.
        if (!c.typed) {
            EXPECT_EQ(text.find(secret), std::string::npos);
        }
    }

    // A typed password, then the document saved and the settings written:
    // the script of the last launch is the only file that holds it.
    ClanServer locked = MakeServer("Locked", "10.0.0.9", "27500");
    locked.m_rules.push_back("needpass=1");
    join->SetPasswordPrompt([&](const ClanServer&, bool) { return std::optional<std::string>(secret); });
    ASSERT_TRUE(join->Launch(locked, false).has_value());
    const std::string clanFile = settings.Dir() + "/clan.cla";
    ASSERT_TRUE(doc->OnSaveDocument(clanFile));
    SettingsStore::WriteString("Initialization", "Tarvik", "flush");
    std::vector<std::string> holders;
    // Hidden files are included because the iterator leaves them out by default, and a copy of the
    // password there would go unnoticed.
    QDirIterator it(QString::fromStdString(settings.Dir()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (read(path.toStdString()).find(secret) != std::string::npos)
            holders.push_back(path.toStdString());
    }
    // Comparing the whole list checks both directions: the script does hold the password, and no
    // other file under the settings directory does.
    EXPECT_EQ(holders, std::vector<std::string>{script});
}

TEST_F(JoinTest, ThePasswordDialogMasksWhatIsTyped)
{
    std::optional<std::string> typed;
    // Queued before the dialog opens, because AskLaunchPassword does not return until the dialog
    // closes. The timer fires inside the dialog's own event loop and plays the user there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Field()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->Field(), QStringLiteral("open sesame"));
        dialog->accept();
    });
    typed = AskLaunchPassword(QStringLiteral("Locked"), false, frame.get());
    EXPECT_EQ(typed, std::optional<std::string>("open sesame"));
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // A rejected dialog gives an empty optional, which the launch cases above treat as "start
    // nothing".
    EXPECT_EQ(AskLaunchPassword(QStringLiteral("Locked"), true, frame.get()), std::nullopt);
}

TEST_F(JoinTest, TheWatchLaunchesOnceWhenASlotFrees)
{
    // Zed leaves after three answers, so the watch sees 2 of 2 players three times and a free slot
    // on the fourth try.
    const ClanServer server = StartFullServer(3);
    ASSERT_TRUE(join->Watch(server));
    EXPECT_TRUE(join->WatchRunning());
    ASSERT_TRUE(WaitFor([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<int>{int(SlotWatch::End::SlotFree)});
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].port, server.m_strPort);
    // The watch joins as a player and, as this server has no needpass rule, without a password.
    EXPECT_FALSE(launches[0].choices.spectator);
    EXPECT_FALSE(launches[0].choices.password.has_value());
    // The status line counted the tries: full three times, free at the fourth.
    EXPECT_TRUE(statuses.contains("Waiting for a free slot on Full House (try 3)"))
        << statuses.join('\n').toStdString();
    EXPECT_TRUE(statuses.contains("Waiting for a free slot on Full House (try 4)"));
    // A fifth try would mean that the watch went on asking after it had found the slot.
    EXPECT_FALSE(statuses.contains("Waiting for a free slot on Full House (try 5)"));
    EXPECT_FALSE(join->WatchRunning());
    // Six times the 50 ms interval, enough for a watch that was still running to launch again.
    QTest::qWait(300);
    EXPECT_EQ(launches.size(), 1u);
}

TEST_F(JoinTest, RefreshEscapeAnotherLaunchAndTheTimeLimitStopTheWatch)
{
    // With 0 nobody leaves, so SlotFree cannot happen and each end below has its cause in the
    // case's own action or in the time limit.
    const ClanServer full = StartFullServer(0);
    const ClanServer other = MakeServer("Other", "10.0.0.7", "27500");
    // An empty starter keeps the refresh from sending anything; only the request itself is needed
    // to stop the watch.
    View().SetRefreshStarter([](bool) {});
    Select(IDS_QW_DEATHMATCH, {full, other}, 0);
    struct Case {
        const char* name;
        std::function<void()> stop;
        SlotWatch::End end;
        std::size_t launches; // of the other server
    };
    const std::vector<Case> cases{
        {"refresh", [&] { View().RefreshAll(); }, SlotWatch::End::Stopped, 0},
        {"refresh toggle on the member list",
         [&] {
             frame->SetViewMode(kMembersMode);
             QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
             frame->SetViewMode(IDS_QW_DEATHMATCH);
         },
         SlotWatch::End::Stopped, 0},
        {"escape", [&] { QTest::keyClick(&View(), Qt::Key_Escape); }, SlotWatch::End::Stopped, 0},
        {"another launch", [&] { join->Launch(other, false); }, SlotWatch::End::Stopped, 1},
        {"time limit", [] {}, SlotWatch::End::GaveUp, 0},
    };
    for (const Case& c : cases) {
        launches.clear();
        ends.clear();
        statuses.clear();
        // Set for the last case only and not restored inside the loop, so a case added after this
        // one would run with the short limit too. 400 ms leaves room for about eight tries at 50
        // ms, enough to reach the second try awaited below.
        if (c.end == SlotWatch::End::GaveUp)
            join->SetWatchTiming({std::chrono::milliseconds(50), std::chrono::milliseconds(400)});
        ASSERT_TRUE(join->Watch(full)) << c.name;
        // Waits for the second try so that the stop hits a watch already at work, with one full
        // answer behind it. Because statuses was cleared above, the text cannot stem from an
        // earlier case.
        ASSERT_TRUE(WaitFor([&] { return statuses.contains("Waiting for a free slot on Full House (try 2)"); }))
            << c.name;
        c.stop();
        ASSERT_TRUE(WaitFor([&] { return !ends.empty(); })) << c.name;
        // Compares the whole list, so a watch that reports its end twice fails as well.
        EXPECT_EQ(ends, std::vector<int>{int(c.end)}) << c.name;
        EXPECT_FALSE(join->WatchRunning()) << c.name;
        EXPECT_EQ(launches.size(), c.launches) << c.name;
        // Any launch recorded here must be the one made by hand; one with the full server's port
        // would come from the watch.
        for (const Launched& l : launches)
            EXPECT_EQ(l.port, other.m_strPort) << c.name;
        // back() needs a non-empty list, so no message at all becomes an empty string, which then
        // fails the check below.
        const QString last = statuses.isEmpty() ? QString() : statuses.back();
        EXPECT_TRUE(last.startsWith(c.end == SlotWatch::End::GaveUp ? "No slot came free" : "Stopped waiting"))
            << c.name << ": " << last.toStdString();
    }
    // Only one watch at a time: a second one replaces the first, whose end
    // is not reported.
    join->SetWatchTiming({std::chrono::milliseconds(50), std::chrono::seconds(20)});
    ends.clear();
    ASSERT_TRUE(join->Watch(full));
    ASSERT_TRUE(join->Watch(full));
    // Gives a wrongly reported end of the replaced watch time to arrive before the list is
    // checked.
    QTest::qWait(200);
    EXPECT_TRUE(ends.empty());
    join->StopWatch();
    ASSERT_TRUE(WaitFor([&] { return !ends.empty(); }));
    // Exactly one end for two Watch calls: only the second watch reports.
    EXPECT_EQ(ends.size(), 1u);
}

// The automatic refresh and the watch in the app's wiring: no refresh starts
// while the watch runs or while another refresh runs.
TEST_F(JoinTest, AutoRefreshNeverRunsBesideTheWatchOrAnotherRefresh)
{
    // CommandWiring below brings its own JoinWiring, reached through Joining(). The fixture's one
    // has to go, or two would be attached to the same frame.
    join.reset();
    const ClanServer full = StartFullServer(0);
    doc->GetCategoryList(IDS_QW_DEATHMATCH).AddServer(full);
    // A socket of the test's own that never answers: the refresh waits on it.
    QUdpSocket silent;
    // The socket must really be bound: datagrams to an open port that nobody reads simply vanish,
    // while a closed port can answer with an error and end the wait early.
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    doc->GetCategoryList(IDS_QW_DEATHMATCH)
        .AddServer(MakeServer("silent", "127.0.0.1", std::to_string(silent.localPort())));
    frame->SetViewMode(IDS_QW_DEATHMATCH);
    AutoRefreshSettings on;
    on.enabled = true;
    on.Store();
    CommandWiring wiring(*frame, *doc);
    wiring.Joining().SetLauncher([this](const ClanServer& server, const LaunchChoices& choices) {
        launches.push_back({server.m_strPort, choices});
        return LaunchOutcome::Started;
    });
    wiring.Joining().SetWatchTiming({std::chrono::milliseconds(50), std::chrono::seconds(20)});
    int starts = 0, endsSeen = 0, overlaps = 0, duringWatch = 0;
    // Outside a refresh both counters are equal. If a second refresh began with starts at 1 and
    // endsSeen at 0, it would count as an overlap.
    QObject::connect(&View(), &MainListView::refreshStarted, [&] {
        if (starts != endsSeen)
            ++overlaps; // one began before the last one ended
        if (wiring.Joining().WatchRunning())
            ++duringWatch;
        ++starts;
    });
    QObject::connect(&View(), &MainListView::refreshEnded, [&] { ++endsSeen; });
    // A refresh by hand that waits on a silent server: the watch ends it.
    View().RefreshAll();
    // Checked with no event loop in between, so refreshStarted has to be emitted within RefreshAll
    // itself.
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(wiring.Joining().Watch(full));
    // Starting the watch must end the open refresh: one still running after 1500 ms fails here.
    ASSERT_TRUE(WaitFor([&] { return endsSeen == 1; }, 1500)) << "the refresh went on beside the watch";
    EXPECT_EQ(duringWatch, 0);
    // Both are reset together, at a moment when no refresh is open, so the equality test in the
    // handler stays valid. overlaps and duringWatch keep counting over the whole test.
    starts = endsSeen = 0;
    wiring.AutoRefresher().SetIntervalForTesting(60);
    wiring.AutoRefresher().Reload();
    // Ten times the interval of 60 set above, so a refresher that ignored the watch would have
    // started several times.
    QTest::qWait(600);
    EXPECT_EQ(starts, 0) << "no automatic refresh while the watch runs";
    wiring.Joining().StopWatch();
    // Now it refreshes, again and again, each after the last one ended.
    ASSERT_TRUE(WaitFor([&] { return endsSeen >= 3; }, 20000));
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(duringWatch, 0);
    // The server stayed full, so neither the watch nor its stop may have launched anything.
    EXPECT_TRUE(launches.empty());
    // Puts the default settings back and makes the refresher read them, so the automatic refresh
    // set up for this test does not go on.
    AutoRefreshSettings{}.Store();
    wiring.AutoRefresher().Reload();
    QTest::qWait(100);
}
