/*
 * Reads and writes INI settings through a QSettings object that is opened afresh for each call.
 * Open chooses the file: the override in g_file, or else the path from the environment, for which
 * the old settings are first taken over if needed. g_mutex guards the override, the path already
 * looked at and the problem text. Open and TakeOverOldSettings do not lock, so the public methods
 * must hold the mutex before calling them.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <cstdio>
#include <memory>

namespace tarvik {

namespace {

QMutex g_mutex;
QString g_file;
// The user file whose take-over was already looked at in this process, and
// what came of it.
QString g_checkedUserFile;
std::string g_takeOverProblem;

// With home /home/u and fallback ".config", the value "conf" is relative and gives
// /home/u/.config, while "/data/cfg/" gives "/data/cfg". Cleaning the path also lets Open compare
// it as plain text.
QString BaseDir(const char* variable, const char* fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(variable));
    // Relative values are invalid and ignored, as the base-directory rules say.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

QString UserPath()
{
    return BaseDir("XDG_CONFIG_HOME", ".config") + QStringLiteral("/tarvik/tarvik.conf");
}

QString OldUserPath()
{
    return BaseDir("XDG_CONFIG_HOME", ".config")
        + QStringLiteral("/Local AppWizard-Generated Applications/Tarvik.conf");
}

// Copies every key of the old store into a new one that does not exist yet.
// An existing new store is never touched; the old file is only read.
void TakeOverOldSettings(const QString& newPath)
{
    // Clearing first makes the text describe the path looked at last, not an earlier one.
    g_takeOverProblem.clear();
    const QString oldPath = OldUserPath();
    // The existence of the new file marks the take-over as done, so later processes stop here and
    // changed settings are not overwritten by old ones.
    if (QFileInfo::exists(newPath) || !QFileInfo::exists(oldPath))
        return;
    // QFile supplies the reason as readable text, whereas QSettings reports just a status value.
    QFile probe(oldPath);
    if (QFileInfo(oldPath).isDir() || !probe.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(oldPath).isDir() ? QStringLiteral("it is a folder") : probe.errorString();
        g_takeOverProblem = "The settings of the earlier Tarvik version in " + oldPath.toStdString()
            + " could not be read (" + reason.toStdString() + "). Tarvik starts with its default settings in "
            + newPath.toStdString() + "; the old file is left as it was.";
        std::fprintf(stderr, "tarvik: %s\n", g_takeOverProblem.c_str());
        return;
    }
    probe.close();
    const QSettings old(oldPath, QSettings::IniFormat);
    const QStringList keys = old.allKeys();
    if (keys.isEmpty())
        return;
    // The result is not checked here; a folder that cannot be made shows up as a failed status
    // after the sync below.
    QDir().mkpath(QFileInfo(newPath).absolutePath());
    QSettings fresh(newPath, QSettings::IniFormat);
    for (const QString& key : keys)
        fresh.setValue(key, old.value(key));
    // setValue changes the copy in memory; sync writes the file and updates the status, so the
    // check has to come after it.
    fresh.sync();
    if (fresh.status() != QSettings::NoError) {
        g_takeOverProblem = "The settings of the earlier Tarvik version could not be copied to " + newPath.toStdString()
            + "; they stay in " + oldPath.toStdString() + ".";
        std::fprintf(stderr, "tarvik: %s\n", g_takeOverProblem.c_str());
    }
}

std::unique_ptr<QSettings> Open()
{
    // With an override set, neither the environment nor the old settings are looked at.
    if (!g_file.isEmpty())
        return std::make_unique<QSettings>(g_file, QSettings::IniFormat);
    // The path follows the environment, so it is looked up each time; the
    // take-over runs once for each path a process uses.
    const QString path = UserPath();
    if (path != g_checkedUserFile) {
        // Recorded before the attempt, so a failed take-over is not repeated at the next call with
        // the same path.
        g_checkedUserFile = path;
        TakeOverOldSettings(path);
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Texts are 8-bit bytes; keep them byte for byte through Latin-1.
QString Key(const std::string& section, const std::string& entry)
{
    // The slash is the QSettings group separator: section "View" and entry "Width" give
    // "View/Width", stored as Width under [View].
    return QString::fromLatin1(section.c_str()) + QLatin1Char('/') + QString::fromLatin1(entry.c_str());
}

} // namespace

std::string SettingsStore::GetString(const std::string& section, const std::string& entry, const std::string& fallback)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    const QVariant v = s->value(Key(section, entry));
    // A missing key gives an invalid QVariant. A stored empty text is valid and is returned as
    // such, not replaced by fallback.
    if (!v.isValid())
        return fallback;
    return v.toString().toLatin1().toStdString();
}

bool SettingsStore::WriteString(const std::string& section, const std::string& entry, const std::string& value)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    // Passing pointer and length keeps bytes after an embedded zero, which c_str() alone would cut
    // off.
    s->setValue(Key(section, entry), QString::fromLatin1(value.data(), qsizetype(value.size())));
    s->sync();
    return s->status() == QSettings::NoError;
}

int SettingsStore::GetInt(const std::string& section, const std::string& entry, int fallback)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    bool ok = false;
    // INI values are read back as text, so toInt parses them. A missing key and a text such as
    // "12x" both leave ok false and give fallback.
    const int v = s->value(Key(section, entry)).toInt(&ok);
    return ok ? v : fallback;
}

bool SettingsStore::WriteInt(const std::string& section, const std::string& entry, int value)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    s->setValue(Key(section, entry), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

void SettingsStore::UseFile(const std::string& path)
{
    QMutexLocker lock(&g_mutex);
    // Takes effect at the next get or write, since no QSettings object outlives a call.
    g_file = QString::fromLocal8Bit(path.c_str());
}

std::string SettingsStore::UserFile()
{
    // Needs no lock: the path comes from the environment and not from the guarded variables.
    return UserPath().toLocal8Bit().toStdString();
}

std::string SettingsStore::OldUserFile()
{
    return OldUserPath().toLocal8Bit().toStdString();
}

std::string SettingsStore::TakeOverProblem()
{
    QMutexLocker lock(&g_mutex);
    // Copied under the lock because Open may rewrite it in another thread. It stays empty until a
    // get or write has tried the take-over.
    return g_takeOverProblem;
}

std::string UserConfigHome()
{
    return BaseDir("XDG_CONFIG_HOME", ".config").toLocal8Bit().toStdString();
}

std::string UserDataHome()
{
    return BaseDir("XDG_DATA_HOME", ".local/share").toLocal8Bit().toStdString();
}

} // namespace tarvik
