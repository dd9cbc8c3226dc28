#include "platform/settings_store.h"

#include <QMutex>
#include <QSettings>
#include <memory>

namespace tarvik {

namespace {

QMutex g_mutex;
QString g_file;

std::unique_ptr<QSettings> Open()
{
    if (!g_file.isEmpty())
        return std::make_unique<QSettings>(g_file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Tarvik"));
}

// Texts are 8-bit bytes; keep them byte for byte through Latin-1.
QString Key(const std::string& section, const std::string& entry)
{
    return QString::fromLatin1(section.c_str()) + QLatin1Char('/') + QString::fromLatin1(entry.c_str());
}

} // namespace

std::string SettingsStore::GetString(const std::string& section, const std::string& entry,
                                     const std::string& fallback)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    const QVariant v = s->value(Key(section, entry));
    if (!v.isValid())
        return fallback;
    return v.toString().toLatin1().toStdString();
}

bool SettingsStore::WriteString(const std::string& section, const std::string& entry,
                                const std::string& value)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    s->setValue(Key(section, entry), QString::fromLatin1(value.data(), qsizetype(value.size())));
    s->sync();
    return s->status() == QSettings::NoError;
}

int SettingsStore::GetInt(const std::string& section, const std::string& entry, int fallback)
{
    QMutexLocker lock(&g_mutex);
    auto s = Open();
    bool ok = false;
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
    g_file = QString::fromLocal8Bit(path.c_str());
}

} // namespace tarvik
