// Buddies in the window, refreshed against simulated servers: a buddy who
// joins a server is announced once, through a stand-in notification service
// on a private session bus or on the status line where none runs; his row
// gets the member picture and the "Buddies" category lists the server.
#include "shell_fixture.h"

#include "data/buddy_list.h"
#include "refresh/server_status.h"
#include "simulator.h"
#include "ui/app/buddy_wiring.h"
#include "ui/base/desktop_notifier.h"

#include "private_session_bus.h"

#include <QDBusConnection>
#include <QStatusBar>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace tarvik::test {

// Stands in for the desktop's notification daemon.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The body texts in order of arrival, one for each Notify call.
    QStringList bodies;

public slots:
    // The parameter types make up the D-Bus signature callers use, so they must stay as they are
    // even where unused. The class info above gives the interface name. The returned id is the
    // count after adding, so it starts at 1.
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        bodies << body;
        return uint(bodies.size());
    }
};

} // namespace tarvik::test

namespace {

// Runs the shell window against two simulated servers. A test saves its buddy list and creates
// buddies first, then calls StartServers, then Refresh once for each round of answers.
class BuddyTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Built on *frame and *doc, so it must go before the base class takes the window down.
        buddies.reset();
        simulator.Stop();
        ShellTest::TearDown();
    }
    // "Pub": Ogre plays from the start, Wraith joins after the first answer.
    // A second server has nobody the buddy list knows.
    void StartServers()
    {
        sim::SimServerConfig pub;
        pub.kind = sim::SimKind::QuakeWorld;
        pub.name = "Pub";
        pub.map = "dm6";
        pub.maxPlayers = 8;
        pub.players.resize(2);
        pub.players[0].name = "Ogre";
        pub.players[1].name = "Wraith";
        pub.players[1].joinAfter = 1;
        // Copied from pub, so map and player limit are the same; cutting the list to one drops
        // Wraith, and the remaining Ogre is renamed.
        sim::SimServerConfig quiet = pub;
        quiet.name = "Quiet";
        quiet.players.resize(1);
        quiet.players[0].name = "Zombie";
        std::string error;
        ASSERT_TRUE(simulator.Start({pub, quiet}, error)) << error;
        // Stored under a placeholder name, so a row called "Pub" or "Quiet" shows that the
        // server's answer was read.
        for (std::uint16_t port : simulator.Ports())
            doc->GetCategoryList(IDS_QW_DEATHMATCH).AddServer(MakeServer("stored", "127.0.0.1", std::to_string(port)));
        frame->SetViewMode(IDS_QW_DEATHMATCH);
    }
    void Refresh()
    {
        bool ended = false;
        // Connected before RefreshAll so that an early end is not missed. The wait runs the event
        // loop for up to 750 * 20 ms = 15 s.
        auto c = QObject::connect(&View(), &MainListView::refreshEnded, [&] { ended = true; });
        View().RefreshAll();
        for (int i = 0; i < 750 && !ended; ++i)
            QTest::qWait(20);
        // The lambda refers to the local ended, so it must not outlive this call.
        QObject::disconnect(c);
        ASSERT_TRUE(ended);
    }
    // Finds the first row whose first column is name; -1 when no row has it.
    int PictureOf(const std::string& name)
    {
        for (int r = 0; r < View().Model().rowCount(); ++r)
            if (View().Model().CellText(r, 0) == name)
                return View().Model().RowPicture(r);
        return -1;
    }

    sim::Simulator simulator;
    std::unique_ptr<BuddyWiring> buddies;
    QStringList seen;
};

} // namespace

TEST_F(BuddyTest, ABuddyWhoJoinsIsAnnouncedOnceOnTheStatusLineWithoutANotificationService)
{
    BuddyList({"wraith"}).Save(); // any letter case
    // Nothing listens at this address, so the connection fails and the news has to go to the
    // status line.
    buddies = std::make_unique<BuddyWiring>(
        *frame, *doc,
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("buddy-no-bus")));
    QObject::connect(buddies.get(), &BuddyWiring::buddySeen, [this](const QString& m) { seen << m; });
    StartServers();

    // Only Ogre is on Pub in this round, and he is not on the buddy list, so nothing is announced.
    Refresh();
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
    EXPECT_EQ(frame->Tree()->IndexOfMode(ID_BUDDY_SERVERS).data().toString(), "Buddies [0]");

    Refresh();
    // Wraith has joined by the second answer, which makes it 2 of 8 players.
    ASSERT_EQ(seen, QStringList{QStringLiteral("Wraith is playing on Pub \u2014 dm6, 2/8")});
    const QString status = frame->statusBar()->currentMessage();
    // Only the start is compared, because the note about the missing service follows on the same
    // line.
    EXPECT_TRUE(status.startsWith(seen[0])) << status.toStdString();
    EXPECT_TRUE(status.contains(DesktopNotifier::MissingServiceText())) << status.toStdString();
    EXPECT_EQ(PictureOf("Pub"), int(kPictureMemberPlaying));
    EXPECT_NE(PictureOf("Quiet"), int(kPictureMemberPlaying));
    EXPECT_EQ(buddies->Tracker().PlayingCount(), 1);
    EXPECT_EQ(frame->Tree()->IndexOfMode(ID_BUDDY_SERVERS).data().toString(), "Buddies [1]");

    // Once per buddy and server: still there, nothing new.
    Refresh();
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(PictureOf("Pub"), int(kPictureMemberPlaying));

    // The "Buddies" category shows the server, with the member picture; the
    // server-list file never holds it.
    frame->SetViewMode(ID_BUDDY_SERVERS);
    ASSERT_EQ(View().Model().rowCount(), 1);
    EXPECT_EQ(View().Model().CellText(0, 0), "Pub");
    EXPECT_EQ(View().Model().RowPicture(0), int(kPictureMemberPlaying));
    doc->SaveServerListFile();
    // A second document reading from the same folder sees only what was saved to the file, not
    // what the first one holds in memory.
    ClanDocument reread;
    reread.m_strQuakeDir = doc->m_strQuakeDir;
    reread.LoadServerListFile();
    EXPECT_EQ(reread.GetCategoryList(ID_BUDDY_SERVERS).GetServerCount(), 0);
    // Qt keeps named connections for the whole process, and connecting again under the same name
    // returns the old one; so it is dropped here, and the tests use different names.
    QDBusConnection::disconnectFromBus(QStringLiteral("buddy-no-bus"));
}

// Without the service, one refresh's news share one status line; why, and
// that there is no tray, are said once.
TEST_F(BuddyTest, ManyBuddiesFoundAtOnceShareOneStatusLine)
{
    BuddyList({"Ogre", "zombie", "Wraith"}).Save();
    buddies = std::make_unique<BuddyWiring>(
        *frame, *doc,
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("buddy-no-bus2")));
    ASSERT_EQ(buddies->Tray(), nullptr) << "the offscreen platform has no tray";
    StartServers();
    // Finds Ogre on Pub and Zombie on Quiet together; Wraith joins Pub only for the next round.
    Refresh();
    const QString first = frame->statusBar()->currentMessage();
    EXPECT_TRUE(
        first.startsWith(QStringLiteral("2 buddies found (see Buddies): Ogre is playing on Pub \u2014 dm6, 1/8")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(DesktopNotifier::MissingServiceText())) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("no system tray"))) << first.toStdString();
    Refresh();
    // Compared in full: a single sighting has no "buddies found" prefix, and the notes about
    // service and tray are not repeated.
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Wraith is playing on Pub \u2014 dm6, 2/8"));
    EXPECT_EQ(buddies->Tracker().PlayingCount(), 3);
    // The category counts servers, not buddies: three are playing, but on two servers.
    EXPECT_EQ(frame->Tree()->IndexOfMode(ID_BUDDY_SERVERS).data().toString(), "Buddies [2]");
    QDBusConnection::disconnectFromBus(QStringLiteral("buddy-no-bus2"));
}

TEST_F(BuddyTest, EachSightingIsOneDesktopNotification)
{
    tarvik::test::PrivateSessionBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("buddy-client"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("buddy-service"));
    ASSERT_TRUE(client.isConnected() && service.isConnected());
    StandInNotifications stand;
    // The object is registered before the service name, so whoever sees the name can already call
    // Notify.
    ASSERT_TRUE(service.registerObject(QString::fromLatin1(DesktopNotifier::ObjectPath()), &stand,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(DesktopNotifier::ServiceName())));

    // Ogre is a clan member (by nickname), Wraith a listed buddy.
    doc->AddMember(MakeMember("ogre"));
    // Covers both ways to be known: Ogre through the member's nickname in another letter case,
    // Wraith through a wildcard.
    BuddyList({"Wr*"}).Save();
    buddies = std::make_unique<BuddyWiring>(*frame, *doc, client);
    StartServers();
    Refresh();
    Refresh();
    // The first round brings Ogre and the second Wraith; the third must add nothing.
    Refresh();
    for (int i = 0; i < 100 && stand.bodies.size() < 2; ++i)
        QTest::qWait(20);
    // The loop above stops at two notifications; this extra time lets a surplus third one arrive
    // and fail the comparison.
    QTest::qWait(100);
    EXPECT_EQ(stand.bodies,
              (QStringList{QStringLiteral("Ogre is playing on Pub \u2014 dm6, 1/8"),
                           QStringLiteral("Wraith is playing on Pub \u2014 dm6, 2/8")}));
    // With a service to take the news, the status line must not carry it as well.
    EXPECT_FALSE(frame->statusBar()->currentMessage().contains("is playing"));
    EXPECT_EQ(buddies->Tracker().PlayingCount(), 2);
    service.unregisterService(QString::fromLatin1(DesktopNotifier::ServiceName()));
    QDBusConnection::disconnectFromBus(QStringLiteral("buddy-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("buddy-client"));
}

#include "buddy_wiring_test.moc"
