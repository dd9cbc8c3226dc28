#pragma once
// The per-user settings store: section/entry texts and integers kept by
// QSettings under organisation "Local AppWizard-Generated Applications",
// application "Tarvik". Tests point it at a file of their own.

#include <string>

namespace tarvik {

class SettingsStore {
public:
    static std::string GetString(const std::string& section, const std::string& entry,
                                 const std::string& fallback = {});
    static bool WriteString(const std::string& section, const std::string& entry,
                            const std::string& value);
    static int GetInt(const std::string& section, const std::string& entry, int fallback = 0);
    static bool WriteInt(const std::string& section, const std::string& entry, int value);

    // Use an INI file at path instead of the user's store (empty: back to the
    // user's store).
    static void UseFile(const std::string& path);
};

} // namespace tarvik
