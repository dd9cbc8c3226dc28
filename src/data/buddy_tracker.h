#pragma once
// Which buddies play where, as refreshes find them. A buddy is announced once
// per server: again only after a refresh found him gone from it.

#include "data/buddy_list.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

class ClanServer;

// One buddy newly found on a server.
struct BuddySighting {
    std::string player; // the player's readable name
    std::string serverKey; // "ip:port"
    std::string serverName; // readable
    std::string map; // readable
    std::string players; // "10/16"

    // "Ace is playing on QW Deathmatch Pub — dm6, 10/16" (UTF-8).
    std::string Message() const;
};

class BuddyTracker {
public:
    // readable turns a name's stored bytes into readable text.
    using Readable = std::function<std::string(const std::string&)>;
    explicit BuddyTracker(Readable readable = {});

    // A refreshed server: the buddies now on it that were not on it at the
    // last answer. A server that did not answer ("TIMEOUT", "DOWN") changes
    // nothing: a lost answer is no proof that anybody left.
    std::vector<BuddySighting> Update(const BuddyList& buddies, const ClanServer& server);

    // Forgets a server (removed from the lists).
    void Forget(const std::string& serverKey);

    // Buddies playing now, counted once per buddy and server.
    int PlayingCount() const;
    // Keys ("ip:port") of the servers where buddies were last seen.
    std::vector<std::string> ServersWithBuddies() const;
    // The buddies last seen on a server.
    std::vector<std::string> BuddiesOn(const std::string& serverKey) const;

    static std::string KeyOf(const ClanServer& server);
    static bool Answered(const ClanServer& server);

private:
    Readable m_readable;
    std::map<std::string, std::set<std::string>> m_seen; // server key -> player names
};

} // namespace tarvik
