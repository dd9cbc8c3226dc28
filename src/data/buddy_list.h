#pragma once
// The player's buddies: names or '*' patterns kept in the settings store
// ("Buddies" / "Names", one per line), matched case-insensitively against
// the readable form of a player's name. The clan's members count as buddies
// too, found as the members' "spotted" column finds them: a player whose name
// contains the member's nickname.

#include <string>
#include <vector>

namespace tarvik {

class ClanDocument;
class ClanServer;

class BuddyList {
public:
    BuddyList() = default;
    explicit BuddyList(std::vector<std::string> patterns);

    // One pattern per line; blank lines and surrounding blanks are dropped.
    static BuddyList FromText(const std::string& text);
    std::string ToText() const;

    // The list kept in the settings store, and storing it back.
    static BuddyList Load();
    bool Save() const;

    const std::vector<std::string>& Patterns() const { return m_patterns; }
    bool Empty() const { return m_patterns.empty() && m_members.empty(); }

    // Adds the clan's member nicknames (matched by containment).
    void AddMembers(const ClanDocument& doc);

    // The pattern or member that name (already readable) matches, or empty.
    std::string Match(const std::string& readableName) const;

    // '*' matches any run of characters, everything else itself, ignoring
    // case; the whole name must match.
    static bool PatternMatches(const std::string& pattern, const std::string& name);

private:
    std::vector<std::string> m_patterns; // as typed
    std::vector<std::string> m_members; // lower-cased, trimmed nicknames
};

} // namespace tarvik
