// The user's settings store in the XDG config folder and the one-time
// take-over of the settings file of earlier versions.
#include "platform/settings_store.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// A home folder of its own, with $XDG_CONFIG_HOME either unset (the
// ~/.config default) or pointing elsewhere.
class UserStore : public ::testing::TestWithParam<bool> {
protected:
    // Every test runs this twice, once per value of the parameter. The store is reached through
    // static calls, so a file chosen by an earlier test has to be dropped here before the
    // environment is set up.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        SettingsStore::UseFile("");
        if (GetParam())
            m_configEnv = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
        else
            m_configEnv = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", QByteArray());
    }

    // Both results lie below m_home, so the tests stay out of the real settings folder. For the
    // parameter true this is elsewhere/cfg, the same value SetUp puts into XDG_CONFIG_HOME; the
    // two must agree or the path checks compare different folders.
    QString ConfigHome() const
    {
        return GetParam() ? m_home.filePath(QStringLiteral("elsewhere/cfg"))
                          : m_home.filePath(QStringLiteral(".config"));
    }
    QString NewFile() const { return ConfigHome() + QStringLiteral("/tarvik/tarvik.conf"); }
    QString OldFile() const
    {
        return ConfigHome() + QStringLiteral("/Local AppWizard-Generated Applications/Tarvik.conf");
    }

    // QFile does not create missing folders, hence mkpath first. WriteOnly truncates, so a second
    // call replaces the whole content, and the destructor of f closes the file before the caller
    // goes on. A failed ASSERT_TRUE leaves only this helper, not the calling test.
    static void Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The marker text keeps a missing file from comparing equal to one that is merely empty.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // The order of these three members matters. m_homeEnv takes its value from m_home, so the
    // folder must be constructed first, and destruction in reverse order lets go of the
    // environment objects before the folder is deleted.
    QTemporaryDir m_home;
    test::ScopedEnv m_homeEnv{"HOME", m_home.path().toLocal8Bit()};
    std::unique_ptr<test::ScopedEnv> m_configEnv;
};

// Written the way QSettings stores INI files: %20 is the space in the group name, and the doubled
// backslash puts the four characters \xe9 into the file, which must come back as the single byte
// 0xE9.
const QByteArray kOldText = "[Internet]\nQuakeMasters=master.example:27000\n"
                            "[Recent%20File%20List]\nFile1=/home/u/clan \\xe9.cla\n"
                            "[Settings]\nRefreshTimeout=1500\n";

TEST_P(UserStore, PathsFollowTheEnvironment)
{
    EXPECT_EQ(QString::fromStdString(SettingsStore::UserFile()), NewFile());
    EXPECT_EQ(QString::fromStdString(SettingsStore::OldUserFile()), OldFile());
    // A relative value is not a valid base folder and falls back to ~/.config.
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
    // The expected path is spelled out because NewFile() would still name elsewhere/cfg when the
    // parameter is true.
    EXPECT_EQ(QString::fromStdString(SettingsStore::UserFile()), m_home.filePath(".config/tarvik/tarvik.conf"));
}

TEST_P(UserStore, OldFileOnlyIsCopiedOnceAndLeftInPlace)
{
    Write(OldFile(), kOldText);
    // No call starts the take-over; the first read does it, so the old file has to be in place
    // before this line.
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeMasters"), "master.example:27000");
    EXPECT_EQ(SettingsStore::GetString("Recent File List", "File1"), "/home/u/clan \xe9.cla");
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout"), 1500);
    EXPECT_EQ(SettingsStore::TakeOverProblem(), "");
    ASSERT_TRUE(QFileInfo::exists(NewFile()));
    EXPECT_EQ(Read(OldFile()), kOldText);

    // Later changes go to the new file only; the old one is never read again.
    EXPECT_TRUE(SettingsStore::WriteInt("Settings", "RefreshTimeout", 900));
    // The value 1 is bait: if the old file were consulted again, the check below would see 1
    // instead of 900.
    Write(OldFile(), "[Settings]\nRefreshTimeout=1\n");
    SettingsStore::UseFile("");
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout"), 900);
    // Reading through a separate QSettings shows that the copied key is in the file itself and
    // survived the later write of another key.
    EXPECT_EQ(QSettings(NewFile(), QSettings::IniFormat).value("Internet/QuakeMasters").toString(),
              "master.example:27000");
}

TEST_P(UserStore, NewFileOnlyIsUsedAsItIs)
{
    Write(NewFile(), "[Settings]\nRefreshTimeout=700\n");
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout"), 700);
    EXPECT_FALSE(QFileInfo::exists(OldFile()));
    EXPECT_EQ(SettingsStore::TakeOverProblem(), "");
}

TEST_P(UserStore, ExistingNewFileIsNeverOverwritten)
{
    Write(OldFile(), kOldText);
    Write(NewFile(), "[Settings]\nRefreshTimeout=700\n");
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout"), 700);
    // The old file does hold this key, so getting the fallback shows that the two files are not
    // merged key by key.
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeMasters", "none"), "none");
    EXPECT_EQ(Read(NewFile()), "[Settings]\nRefreshTimeout=700\n");
    EXPECT_EQ(Read(OldFile()), kOldText);
}

TEST_P(UserStore, NeitherFileStartsEmptyAndWritesTheNewOne)
{
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeMasters", "default"), "default");
    // Reading alone must not create the file; the first write does, including its missing folders.
    EXPECT_FALSE(QFileInfo::exists(NewFile()));
    EXPECT_TRUE(SettingsStore::WriteString("Internet", "QuakeMasters", "m:1"));
    EXPECT_EQ(QSettings(NewFile(), QSettings::IniFormat).value("Internet/QuakeMasters").toString(), "m:1");
    EXPECT_FALSE(QFileInfo::exists(OldFile()));
    EXPECT_EQ(SettingsStore::TakeOverProblem(), "");
}

TEST_P(UserStore, UnreadableOldFileIsReportedAndLeftAlone)
{
    // Permissions do not stop root, so a folder in the file's place stands
    // for a file that cannot be read.
    QDir().mkpath(OldFile());
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout", -1), -1);
    // Fetched after a read, because the attempt that fails is made by that read. The message must
    // name the file, the cause and what became of it.
    const std::string problem = SettingsStore::TakeOverProblem();
    EXPECT_NE(problem.find(OldFile().toStdString()), std::string::npos) << problem;
    EXPECT_NE(problem.find("could not be read"), std::string::npos) << problem;
    EXPECT_NE(problem.find("left as it was"), std::string::npos) << problem;
    EXPECT_TRUE(QFileInfo(OldFile()).isDir());
    // A failed take-over must not leave a new file behind. The store stays usable all the same, as
    // the write and read below show.
    EXPECT_FALSE(QFileInfo::exists(NewFile()));
    EXPECT_TRUE(SettingsStore::WriteInt("Settings", "RefreshTimeout", 5));
    EXPECT_EQ(SettingsStore::GetInt("Settings", "RefreshTimeout", -1), 5);
}

TEST_P(UserStore, AFileOfItsOwnBypassesTheUserStore)
{
    Write(OldFile(), kOldText);
    test::TempSettings own;
    EXPECT_TRUE(SettingsStore::WriteInt("Settings", "RefreshTimeout", 3));
    // The old file with this key exists, yet neither its value nor a copy of it turns up while
    // another file is in use.
    EXPECT_EQ(SettingsStore::GetString("Internet", "QuakeMasters", "none"), "none");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(own.Path("settings.ini"))));
    EXPECT_FALSE(QFileInfo::exists(NewFile()));
}

INSTANTIATE_TEST_SUITE_P(ConfigHome, UserStore, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "XdgConfigHomeSet" : "DefaultDotConfig"; });

} // namespace
