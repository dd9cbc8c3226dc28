#pragma once
// Points the settings store at a fresh file in a temporary directory for the
// life of a test, and gives the test a scratch directory. The user's config
// and data folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME) point into the scratch
// directory too, so nothing a test saves lands in the real home folder.

#include "platform/settings_store.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

namespace tarvik::test {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class TempSettings {
public:
    TempSettings() { SettingsStore::UseFile(Path("settings.ini")); }
    ~TempSettings() { SettingsStore::UseFile(""); }
    // A path inside the scratch directory.
    std::string Path(const std::string& name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Dir() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit()};
    ScopedEnv m_data{"XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit()};
};

} // namespace tarvik::test
