/*
 * Keeps the list of buddies and decides whether a player's name belongs to one. Patterns come from
 * text or the settings store and pass through the constructor, which trims them and drops blanks;
 * member nicknames are added separately and are never saved. Match tries the patterns first and
 * the nicknames after them.
 */
#include "data/buddy_list.h"

#include "data/clan_document.h"
#include "data/clan_server.h"
#include "platform/settings_store.h"

#include <cctype>

namespace tarvik {

namespace {

const char* const kSection = "Buddies";
const char* const kEntry = "Names";

char Lower(char c)
{
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

BuddyList::BuddyList(std::vector<std::string> patterns)
{
    for (std::string& p : patterns) {
        p = Trimmed(p);
        if (!p.empty())
            m_patterns.push_back(std::move(p));
    }
}

BuddyList BuddyList::FromText(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The condition is <= so that the text after the last line break counts as a line too. "ab\nc"
    // gives "ab" and "c", then from is 5, past the size of 4, and the loop ends.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return BuddyList(std::move(lines));
}

std::string BuddyList::ToText() const
{
    std::string text;
    for (const std::string& p : m_patterns) {
        if (!text.empty())
            text += '\n';
        text += p;
    }
    return text;
}

BuddyList BuddyList::Load()
{
    return FromText(SettingsStore::GetString(kSection, kEntry));
}

bool BuddyList::Save() const
{
    return SettingsStore::WriteString(kSection, kEntry, ToText());
}

void BuddyList::AddMembers(const ClanDocument& doc)
{
    for (int i = 0; i < doc.GetMemberCount(); ++i) {
        const std::string nick = Trimmed(LowerCase(doc.GetMember(i).m_strName));
        // An empty nickname would be found in every name, making every player a buddy.
        if (!nick.empty())
            m_members.push_back(nick);
    }
}

// The first hit wins. An empty result can stand for no match because neither list holds an empty
// entry.
std::string BuddyList::Match(const std::string& readableName) const
{
    for (const std::string& p : m_patterns) {
        if (PatternMatches(p, readableName))
            return p;
    }
    const std::string lower = LowerCase(readableName);
    for (const std::string& nick : m_members) {
        if (lower.find(nick) != std::string::npos)
            return nick;
    }
    return {};
}

bool BuddyList::PatternMatches(const std::string& pattern, const std::string& name)
{
    // Greedy matching with one backtrack point: linear in practice and never
    // exponential, whatever the number of stars.
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Tested before the literal comparison, so a '*' in the pattern is a wildcard even
            // where the name has a '*'. The star first stands for nothing.
            star = p++;
            resume = n;
        } else if (p < pattern.size() && Lower(pattern[p]) == Lower(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // On a mismatch the latest star takes one more character. With "a*c" and "abcbc" it
            // grows to "b", then to "bcb", before the last c fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "ace*" matches "ace".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace tarvik
