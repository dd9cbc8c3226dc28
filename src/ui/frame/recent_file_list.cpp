/*
 * Keeps the recent files as numbered settings entries: Add() reads the list through Paths(),
 * reorders it and writes every slot back.
 */
#include "ui/frame/recent_file_list.h"

#include "platform/settings_store.h"

#include <QFileInfo>

namespace tarvik::ui {

namespace {
const char* const kSection = "Recent File List";
} // namespace

QStringList RecentFileList::Paths()
{
    QStringList files;
    for (int i = 1; i <= kCount; ++i) {
        const std::string f = SettingsStore::GetString(kSection, "File" + std::to_string(i));
        if (!f.empty())
            files << QString::fromLocal8Bit(f.c_str());
    }
    return files;
}

void RecentFileList::Add(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = Paths();
    files.removeAll(full);
    files.prepend(full);
    // With three other files stored, a new one makes four and the last is not written; with fewer,
    // the spare slots get empty texts, which Paths() skips.
    for (int i = 1; i <= kCount; ++i)
        SettingsStore::WriteString(kSection, "File" + std::to_string(i),
                                   i <= files.size() ? files[i - 1].toLocal8Bit().toStdString() : std::string());
}

} // namespace tarvik::ui
