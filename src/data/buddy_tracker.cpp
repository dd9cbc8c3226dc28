/*
 * Compares the buddies found on a server with those of its last answer and reports the newcomers.
 * Update does the work and is the only place that fills m_seen; the queries read from it. A server
 * has an entry there only while buddies are on it.
 */
#include "data/buddy_tracker.h"

#include "data/clan_server.h"

namespace tarvik {

std::string BuddySighting::Message() const
{
    std::string text = player + " is playing on " + serverName;
    // Missing parts take their separators along: without a map the player count follows the dash
    // directly, and without either the text ends at the server name.
    if (!map.empty())
        text += " \u2014 " + map;
    if (!players.empty())
        text += (map.empty() ? " \u2014 " : ", ") + players;
    return text;
}

BuddyTracker::BuddyTracker(Readable readable) : m_readable(std::move(readable))
{
    // Calling an empty std::function throws, so names are passed through unchanged instead.
    if (!m_readable)
        m_readable = [](const std::string& s) { return s; };
}

std::string BuddyTracker::KeyOf(const ClanServer& server)
{
    return server.m_strIP + ":" + server.m_strPort;
}

bool BuddyTracker::Answered(const ClanServer& server)
{
    return server.m_strName != "TIMEOUT" && server.m_strName != "DOWN";
}

std::vector<BuddySighting> BuddyTracker::Update(const BuddyList& buddies, const ClanServer& server)
{
    std::vector<BuddySighting> found;
    if (!Answered(server))
        return found;
    const std::string key = KeyOf(server);
    // A set, so two players with the same readable name count as one buddy.
    std::set<std::string> now;
    for (const ClanMember& p : server.m_players) {
        const std::string name = m_readable(p.m_strName);
        if (!buddies.Match(name).empty())
            now.insert(name);
    }
    // This creates an empty entry for a server not seen before; the erase below removes it again
    // if no buddy is there.
    std::set<std::string>& before = m_seen[key];
    for (const std::string& name : now) {
        if (before.count(name))
            continue;
        BuddySighting s;
        s.player = name;
        s.serverKey = key;
        s.serverName = m_readable(server.m_strName);
        s.map = m_readable(server.m_strMap);
        s.players = server.m_strPlayers;
        found.push_back(std::move(s));
    }
    // The new set replaces the old one whole. If Ace was known and now Ace and Bob play, only Bob
    // is reported; if Ace then leaves and returns, he is reported again.
    if (now.empty())
        m_seen.erase(key);
    else
        before = std::move(now);
    return found;
}

// Buddies still on that server are reported as new if it is refreshed again.
void BuddyTracker::Forget(const std::string& serverKey)
{
    m_seen.erase(serverKey);
}

int BuddyTracker::PlayingCount() const
{
    int count = 0;
    for (const auto& [key, names] : m_seen)
        count += int(names.size());
    return count;
}

std::vector<std::string> BuddyTracker::ServersWithBuddies() const
{
    std::vector<std::string> keys;
    for (const auto& [key, names] : m_seen)
        keys.push_back(key);
    return keys;
}

std::vector<std::string> BuddyTracker::BuddiesOn(const std::string& serverKey) const
{
    const auto it = m_seen.find(serverKey);
    if (it == m_seen.end())
        return {};
    // Copied out of the set, hence sorted by name.
    return {it->second.begin(), it->second.end()};
}

} // namespace tarvik
