// Start-up: one instance per user (a stale lock does not block), a second
// start hands its file to the first, the command line, and "File1" reopened.
#include "recording_user_interface.h"
#include "temp_settings.h"
#include "ui/app/single_instance.h"
#include "ui/app/tarvik_app.h"
#include "ui/frame/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

QString UniqueName(const char* what)
{
    return QStringLiteral("tarvik-test-%1-%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

std::string SaveClan(const TempSettings& settings, const std::string& name, const std::string& member)
{
    ClanDocument doc;
    ClanMember m;
    m.m_strName = member;
    doc.AddMember(m);
    const std::string path = settings.Path(name);
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

} // namespace

TEST(Startup, SecondInstanceIsRefusedAndHandsItsFileToTheFirst)
{
    SingleInstance first(UniqueName("second"));
    ASSERT_TRUE(first.Acquire());
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    SingleInstance second(UniqueName("second"));
    EXPECT_FALSE(second.Acquire());
    // The request is served by the first one's event loop, so ask from a
    // thread while this one runs events.
    std::atomic<bool> answered{false};
    std::thread asker([&] { answered = second.NotifyRunning(QStringLiteral("/tmp/x.cla")); });
    for (int i = 0; i < 200 && spy.isEmpty(); ++i)
        QTest::qWait(10);
    asker.join();
    EXPECT_TRUE(answered);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "/tmp/x.cla");
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(Startup, StaleLockOfACrashedInstanceDoesNotBlock)
{
    SingleInstance instance(UniqueName("stale"));
    {
        // A lock file naming a process that no longer exists.
        QFile lock(instance.LockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("999999\nTarvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    EXPECT_TRUE(instance.Acquire());
}

TEST(Startup, NoFirstInstanceMeansNoAnswer)
{
    SingleInstance nobody(UniqueName("nobody"));
    EXPECT_FALSE(nobody.NotifyRunning(QString()));
}

TEST(Startup, CommandLine)
{
    EXPECT_EQ(ParseStartOptions({"clan.cla"}).file, "clan.cla");
    EXPECT_FALSE(ParseStartOptions({"--no-splash"}).splash);
    EXPECT_FALSE(ParseStartOptions({"-Embedding"}).splash);
    EXPECT_TRUE(ParseStartOptions({"--demo"}).demo);
    EXPECT_EQ(ParseStartOptions({"file:///tmp/a%20b.cla"}).file, "/tmp/a b.cla");
    EXPECT_TRUE(ParseStartOptions({"--bogus"}).error);
    EXPECT_TRUE(ParseStartOptions({"a.cla", "b.cla"}).error);
}

TEST(Startup, ReopensTheLastFileOrOpensTheOneNamed)
{
    TempSettings settings;
    ScopedUserInterface scoped;
    const std::string last = SaveClan(settings, "last.cla", "fromLast");
    const std::string named = SaveClan(settings, "named.cla", "fromNamed");
    SettingsStore::WriteString("Recent File List", "File1", last);

    StartOptions options;
    options.splash = false;
    options.installUi = false;
    options.instanceName = UniqueName("reopen");
    {
        TarvikApp app;
        ASSERT_TRUE(app.InitInstance(options));
        EXPECT_EQ(app.Document()->GetMember(0).m_strName, "fromLast");
        EXPECT_EQ(app.Frame()->windowTitle(), "last.cla - Tarvik");
        app.ExitInstance();
    }
    options.file = QString::fromStdString(named);
    {
        TarvikApp app;
        ASSERT_TRUE(app.InitInstance(options));
        // The file named on the command line stays open.
        EXPECT_EQ(app.Document()->GetMember(0).m_strName, "fromNamed");
        EXPECT_EQ(SettingsStore::GetString("Recent File List", "File1"), named);
        // A second start now is refused with the message.
        TarvikApp second;
        EXPECT_FALSE(second.InitInstance(options));
        EXPECT_EQ(scoped.ui.MessageTexts().back(), "Tarvik is already running...");
        app.ExitInstance();
    }
}

TEST(Startup, FirstStartEverShowsAnEmptyUntitledDocument)
{
    TempSettings settings;
    ScopedUserInterface scoped;
    StartOptions options;
    options.splash = false;
    options.installUi = false;
    options.instanceName = UniqueName("first");
    TarvikApp app;
    ASSERT_TRUE(app.InitInstance(options));
    EXPECT_EQ(app.Document()->GetMemberCount(), 0);
    EXPECT_EQ(app.Frame()->windowTitle(), "Untitled - Tarvik");
    app.ExitInstance();
}

// The first start with the XDG settings file takes over the old file's keys
// (here the last clan file, which it then reopens); an old file it cannot
// read is reported once and left where it is.
TEST(Startup, TakesOverTheOldSettingsFileOrSaysWhyNot)
{
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        TempSettings settings;
        ScopedUserInterface scoped;
        const std::string clan = SaveClan(settings, "old.cla", "Veteran");
        SettingsStore::UseFile(""); // the user's store, inside the scratch folder
        const QString old = QString::fromStdString(SettingsStore::OldUserFile());
        QDir().mkpath(readable ? QFileInfo(old).path() : old);
        if (readable) {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Recent%20File%20List]\nFile1=") + QByteArray::fromStdString(clan) + "\n");
        }
        StartOptions options;
        options.splash = false;
        options.installUi = false;
        options.instanceName = UniqueName("takeover");
        TarvikApp app;
        ASSERT_TRUE(app.InitInstance(options));
        if (readable) {
            EXPECT_EQ(app.Document()->GetMemberCount(), 1);
            EXPECT_TRUE(scoped.ui.messages.empty());
        } else {
            EXPECT_EQ(app.Document()->GetMemberCount(), 0);
            ASSERT_EQ(scoped.ui.messages.size(), 1u);
            EXPECT_NE(scoped.ui.messages[0].text.find(old.toStdString()), std::string::npos);
            EXPECT_TRUE(QFileInfo(old).isDir());
        }
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(SettingsStore::UserFile())));
        app.ExitInstance();
    }
}
