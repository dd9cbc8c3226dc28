#pragma once
// Points the settings store at a fresh file in a temporary directory for the
// life of a test, and gives the test a scratch directory.

#include "platform/settings_store.h"

#include <QTemporaryDir>
#include <string>

namespace tarvik::test {

class TempSettings {
public:
    TempSettings() { SettingsStore::UseFile(Path("settings.ini")); }
    ~TempSettings() { SettingsStore::UseFile(""); }
    // A path inside the scratch directory.
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string Dir() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
};

} // namespace tarvik::test
