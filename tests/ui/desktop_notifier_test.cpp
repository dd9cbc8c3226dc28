// Desktop notifications: through a stand-in notification service on a
// private session bus, and the status-line fallback where none runs.

#include "ui/base/desktop_notifier.h"

#include "private_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::ui {

// Stands in for the desktop's notification daemon.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Both lists grow by one entry per call, so the same index in each belongs to the same
    // notification.
    QStringList summaries, bodies;

public slots:
    // The parameter types form the D-Bus signature that callers are matched against, so unused
    // parameters must stay, in this order. The returned id is the number of messages so far: 1 for
    // the first call, 2 for the second.
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        EXPECT_EQ(app, QStringLiteral("Tarvik"));
        summaries << summary;
        bodies << body;
        return uint(bodies.size());
    }
};

namespace {

TEST(DesktopNotifier, SendsEachMessageToTheNotificationService)
{
    tarvik::test::PrivateSessionBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
    // Two named connections to the same private bus let the notifier and the fake service talk as
    // separate clients.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("notifier-client"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("notifier-service"));
    ASSERT_TRUE(client.isConnected() && service.isConnected());

    QStringList fallback;
    DesktopNotifier notifier([&](const QString& t) { fallback << t; }, client);
    // The notifier is made before the service exists and is asked again after registration, so the
    // answer must follow the bus and not be fixed at construction.
    EXPECT_FALSE(notifier.ServiceAvailable());

    FakeNotificationService fake;
    // The object is exported before the name is claimed, so whoever sees the name finds the object
    // already there.
    ASSERT_TRUE(service.registerObject(QString::fromLatin1(DesktopNotifier::ObjectPath()), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(DesktopNotifier::ServiceName())));
    EXPECT_TRUE(notifier.ServiceAvailable());

    EXPECT_TRUE(notifier.Notify("Buddy online", "Ace is playing on Pub \u2014 dm6, 10/16"));
    EXPECT_TRUE(notifier.Notify("Buddy online", "Zed is playing on Pub \u2014 dm6, 11/16"));
    // The fake's slot runs from this thread's event loop, so the test keeps it turning, for at
    // most 100 rounds of 20 ms, until both messages have arrived.
    for (int i = 0; i < 100 && fake.bodies.size() < 2; ++i)
        QTest::qWait(20);
    EXPECT_EQ(fake.bodies,
              (QStringList{"Ace is playing on Pub \u2014 dm6, 10/16", "Zed is playing on Pub \u2014 dm6, 11/16"}));
    EXPECT_TRUE(fallback.isEmpty());

    // Qt keeps named connections in a process-wide table, so they are removed by name and do not
    // outlast the test.
    service.unregisterService(QString::fromLatin1(DesktopNotifier::ServiceName()));
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client"));
}

TEST(DesktopNotifier, WithoutTheServiceTheStatusLineSaysItAndTellsWhyOnce)
{
    QStringList fallback;
    // A connection that never reached a bus stands for a desktop without one.
    DesktopNotifier notifier(
        [&](const QString& t) { fallback << t; },
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
    // Connecting to a missing socket gives a disconnected connection object, which the notifier
    // has to accept.
    EXPECT_FALSE(notifier.ServiceAvailable());
    EXPECT_FALSE(notifier.Notify("Buddy online", "Ace is playing on Pub"));
    EXPECT_FALSE(notifier.Notify("Buddy online", "Zed is playing on Pub"));
    // A false result still means the text was passed on: both messages are in the fallback, as the
    // body without the summary. Only the first carries the reason in brackets.
    ASSERT_EQ(fallback.size(), 2);
    EXPECT_TRUE(fallback[0].startsWith("Ace is playing on Pub  ("));
    EXPECT_TRUE(fallback[0].contains(DesktopNotifier::MissingServiceText()));
    EXPECT_EQ(fallback[1], "Zed is playing on Pub");
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace
} // namespace tarvik::ui

#include "desktop_notifier_test.moc"
