#pragma once
// The per-user settings store: section/entry texts and integers in the INI
// file $XDG_CONFIG_HOME/tarvik/tarvik.conf (~/.config/tarvik/tarvik.conf when
// the variable is unset). Earlier versions kept the same keys in
// "~/.config/Local AppWizard-Generated Applications/Tarvik.conf"; the first
// use of a store that does not exist yet copies those keys over once and
// leaves the old file where it is. Tests point the store at a file of their
// own.

#include <string>

namespace tarvik {

class SettingsStore {
public:
    static std::string GetString(const std::string& section, const std::string& entry,
                                 const std::string& fallback = {});
    static bool WriteString(const std::string& section, const std::string& entry, const std::string& value);
    static int GetInt(const std::string& section, const std::string& entry, int fallback = 0);
    static bool WriteInt(const std::string& section, const std::string& entry, int value);

    // Use an INI file at path instead of the user's store (empty: back to the
    // user's store).
    static void UseFile(const std::string& path);

    // The user's store and the file of earlier versions, from the
    // environment as it is now.
    static std::string UserFile();
    static std::string OldUserFile();
    // Why the old settings could not be taken over (empty when they were, or
    // when there was nothing to take). The store starts empty in that case
    // and the old file is left untouched.
    static std::string TakeOverProblem();
};

// The per-user folders of the XDG base directories: the variable when it
// holds an absolute path, otherwise $HOME/.config or $HOME/.local/share.
std::string UserConfigHome();
std::string UserDataHome();

} // namespace tarvik
