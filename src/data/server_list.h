#pragma once
// ServerList: one category's ordered list of servers with its own
// re-entrant lock. Writers that add, replace or remove single servers hold
// the lock; reads take none and hand out copies.

#include "data/clan_server.h"
#include "platform/archive.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

// A server's address as lists compare it: IP and port without regard to
// letter case, as one text (into out, reusing its room, or returned).
void EndpointKey(const std::string& ip, const std::string& port, std::string& out);
std::string EndpointKey(const std::string& ip, const std::string& port);

class ServerList {
public:
    ServerList() = default;
    ServerList(const ServerList&) = delete;
    ServerList& operator=(const ServerList&) = delete;

    void AddServer(const ClanServer& server);
    void RemoveServer(const std::string& ip, const std::string& port);
    void RemoveServerAt(int index);
    void RemoveAllServers();
    void SetServer(int index, const ClanServer& server);
    ClanServer GetServer(int index) const;
    // The stored server itself, without a copy: the caller holds Lock() and
    // gives a valid index (FindServer).
    const ClanServer& ServerAt(int index) const { return m_servers[std::size_t(index)]; }
    int FindServer(const std::string& ip, const std::string& port) const;
    bool UpdateServer(const ClanServer& server);
    // Notes the kind a server last answered (ClanServer::m_nQueryKind);
    // false when the list does not hold it.
    bool SetQueryKind(const std::string& ip, const std::string& port, int kind);
    int CountServer(const ClanServer& server) const;
    int GetServerCount() const;
    // Keeps the first of each IP-and-port pair (case-insensitive), in order.
    void RemoveDuplicateServers();

    // Stored form: count, records, extension string list. Loading replaces
    // the contents only when the whole list was read.
    void Serialize(Archive& ar);

    // Takes over the servers and extension list of other (which is emptied).
    void TakeContentsFrom(ServerList& other);

    // A snapshot of all servers.
    std::vector<ClanServer> Servers() const;
    // Calls visit with each server in order, under the list's lock, without
    // copying them (a large list's players and rules stay where they are).
    void ForEachServer(const std::function<void(const ClanServer&)>& visit) const;
    // Stores an answer over the server of the same address, like
    // UpdateServer; the players or rules the answer did not carry (keep...)
    // are taken from the stored server into server first. False when the
    // list does not hold it.
    bool StoreAnswer(ClanServer& server, bool keepPlayers, bool keepRules);

    std::recursive_mutex& Lock() const { return m_lock; }

private:
    // Finding a server by its address is a hash lookup: a refresh stores
    // every answer by address, and a linear search per answer made the
    // refresh of a large list quadratic. The index is built on first use
    // after any change that moves servers or changes an address.
    void DropIndex() const { m_indexed = false; }

    mutable std::recursive_mutex m_lock;
    std::vector<ClanServer> m_servers;
    std::vector<std::string> m_extension;
    mutable std::unordered_map<std::string, int> m_index; // first server of each address
    mutable bool m_indexed = false;
};

} // namespace tarvik
