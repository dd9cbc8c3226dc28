#pragma once
// The three clan files opened last, newest first, kept in the settings store
// ("Recent File List" / "File1".."File3").

#include <QStringList>

namespace tarvik::ui {

class RecentFileList {
public:
    static constexpr int kCount = 3;

    static QStringList Paths();
    // Puts path (made absolute) first, once.
    static void Add(const QString& path);
};

} // namespace tarvik::ui
