/*
 * Keeps servers in order and finds them by IP and port through a hash index that maps an address
 * to its first server. FindServer builds the index when it is needed; changes that move servers or
 * may alter an address mark it stale, appending extends it, and storing over the same address
 * leaves it valid. The list's lock is re-entrant because several methods call FindServer while
 * they hold it. Loading and taking over fill local lists first and put them in place at the end.
 */
#include "data/server_list.h"

#include <cctype>
#include <unordered_set>

namespace tarvik {

namespace {

bool SameIpPortNoCase(const ClanServer& s, const std::string& ip, const std::string& port)
{
    return EqualNoCase(s.m_strIP, ip) && EqualNoCase(s.m_strPort, port);
}

// Case-insensitive hash and equality of a server's IP and port texts.
struct EndpointHash {
    std::size_t operator()(const ClanServer* s) const
    {
        std::size_t h = 1469598103934665603ull;
        for (const std::string* t : {&s->m_strIP, &s->m_strPort}) {
            for (char c : *t)
                h = (h ^ std::size_t(std::tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
            // This extra step marks the end of each text, so "1" with "23" and "12" with "3" are
            // hashed as different sequences.
            h = (h ^ 0xFF) * 1099511628211ull;
        }
        return h;
    }
};
struct EndpointEqual {
    bool operator()(const ClanServer* a, const ClanServer* b) const
    {
        return SameIpPortNoCase(*a, b->m_strIP, b->m_strPort);
    }
};

// Bytes a stored ClanServer takes at the least: nine one-byte text prefixes.
constexpr std::size_t kMinServerBytes = 9;

} // namespace

void EndpointKey(const std::string& ip, const std::string& port, std::string& out)
{
    // The result is cleared before the inputs are read, so out must not be the same string as ip
    // or port.
    out.clear();
    out.reserve(ip.size() + port.size() + 1);
    for (char c : ip)
        out += char(std::tolower(static_cast<unsigned char>(c)));
    // The newline keeps the two texts apart: "Host.A" and "27500" become "host.a", a newline and
    // "27500".
    out += '\n';
    for (char c : port)
        out += char(std::tolower(static_cast<unsigned char>(c)));
}

std::string EndpointKey(const std::string& ip, const std::string& port)
{
    std::string out;
    EndpointKey(ip, port, out);
    return out;
}

void ServerList::AddServer(const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    m_servers.push_back(server);
    // Appending moves no earlier server, so an index already built is extended here and the next
    // search need not rebuild it.
    if (m_indexed) // a twin keeps pointing at the first
        m_index.emplace(EndpointKey(server.m_strIP, server.m_strPort), int(m_servers.size() - 1));
}

void ServerList::RemoveServer(const std::string& ip, const std::string& port)
{
    // This finds the first server of the address; a later twin stays in the list.
    const int i = FindServer(ip, port);
    if (i < 0)
        return;
    RemoveServerAt(i);
}

void ServerList::RemoveServerAt(int index)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return;
    m_servers.erase(m_servers.begin() + index);
    DropIndex();
}

void ServerList::RemoveAllServers()
{
    std::lock_guard lock(m_lock);
    m_servers.clear();
    DropIndex();
}

void ServerList::SetServer(int index, const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return;
    m_servers[std::size_t(index)] = server;
    // The new record may have another address than the old one, so the index can no longer be
    // relied on.
    DropIndex();
}

ClanServer ServerList::GetServer(int index) const
{
    std::lock_guard lock(m_lock);
    // An index outside the list gives a default-constructed server, so a caller cannot tell it
    // from a stored blank one.
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return ClanServer();
    return m_servers[std::size_t(index)];
}

int ServerList::FindServer(const std::string& ip, const std::string& port) const
{
    std::lock_guard lock(m_lock);
    if (!m_indexed) {
        m_index.clear();
        m_index.reserve(m_servers.size());
        // emplace leaves a key that is already there alone, so walking upwards keeps the first
        // place: an address at 2 and 5 is found at 2.
        for (std::size_t i = 0; i < m_servers.size(); ++i)
            m_index.emplace(EndpointKey(m_servers[i].m_strIP, m_servers[i].m_strPort), int(i));
        m_indexed = true;
    }
    const auto it = m_index.find(EndpointKey(ip, port));
    return it == m_index.end() ? -1 : it->second;
}

bool ServerList::UpdateServer(const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    const int i = FindServer(server.m_strIP, server.m_strPort);
    if (i < 0)
        return false;
    // The index stays valid: the new record has the address it was found by, apart from letter
    // case, which the key ignores.
    m_servers[std::size_t(i)] = server;
    return true;
}

bool ServerList::SetQueryKind(const std::string& ip, const std::string& port, int kind)
{
    std::lock_guard lock(m_lock);
    const int i = FindServer(ip, port);
    if (i < 0)
        return false;
    m_servers[std::size_t(i)].m_nQueryKind = kind;
    return true;
}

int ServerList::CountServer(const ClanServer& server) const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const auto& s : m_servers)
        if (SameIpPortNoCase(s, server.m_strIP, server.m_strPort))
            ++n;
    return n;
}

int ServerList::GetServerCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_servers.size());
}

void ServerList::RemoveDuplicateServers()
{
    // One pass with a hash set instead of counting every pair: the first of
    // each pair stays, the others close up in order.
    std::lock_guard lock(m_lock);
    // The set holds pointers into m_servers and hashes the texts they point at, so the vector must
    // not grow or shrink before the loop is done.
    std::unordered_set<const ClanServer*, EndpointHash, EndpointEqual> seen;
    seen.reserve(m_servers.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_servers.size(); ++i) {
        if (!seen.insert(&m_servers[i]).second)
            continue;
        if (kept != i) {
            // The set refers to kept records by address: re-point it.
            seen.erase(&m_servers[i]);
            // The erase has to come before this move, which may empty the texts the hash is
            // computed from. The place written to holds a dropped or already moved record, so no
            // set entry points at it. With A, B, a, C the third is dropped and C moves from place
            // 3 to 2.
            m_servers[kept] = std::move(m_servers[i]);
            seen.insert(&m_servers[kept]);
        }
        ++kept;
    }
    m_servers.erase(m_servers.begin() + std::ptrdiff_t(kept), m_servers.end());
    DropIndex();
}

void ServerList::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        std::lock_guard lock(m_lock);
        ar.WriteInt(std::int32_t(m_servers.size()));
        for (auto s : m_servers)
            s.Serialize(ar);
        ar.WriteStringList(m_extension);
        return;
    }
    const std::size_t count = ar.ReadCount(kMinServerBytes);
    // Records are read into a local list without the lock; an exception from the archive leaves
    // the present contents untouched.
    std::vector<ClanServer> servers;
    servers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        ClanServer s;
        s.Serialize(ar);
        servers.push_back(std::move(s));
    }
    std::vector<std::string> extension = ar.ReadStringList();
    std::lock_guard lock(m_lock);
    m_servers = std::move(servers);
    DropIndex();
    m_extension.insert(m_extension.end(), extension.begin(), extension.end());
}

void ServerList::TakeContentsFrom(ServerList& other)
{
    std::vector<ClanServer> servers;
    std::vector<std::string> extension;
    {
        // The two locks are held one after the other and never together, so two threads moving
        // lists in opposite directions cannot block each other.
        std::lock_guard lock(other.m_lock);
        servers.swap(other.m_servers);
        extension.swap(other.m_extension);
        other.DropIndex();
    }
    std::lock_guard lock(m_lock);
    m_servers = std::move(servers);
    DropIndex();
    m_extension = std::move(extension);
}

std::vector<ClanServer> ServerList::Servers() const
{
    std::lock_guard lock(m_lock);
    return m_servers;
}

void ServerList::ForEachServer(const std::function<void(const ClanServer&)>& visit) const
{
    std::lock_guard lock(m_lock);
    // visit may call this list's reading methods, as the lock is re-entrant, but must not add or
    // remove servers, which would invalidate the loop's iterators.
    for (const ClanServer& server : m_servers)
        visit(server);
}

bool ServerList::StoreAnswer(ClanServer& server, bool keepPlayers, bool keepRules)
{
    std::lock_guard lock(m_lock);
    const int i = FindServer(server.m_strIP, server.m_strPort);
    if (i < 0)
        return false;
    ClanServer& stored = m_servers[std::size_t(i)];
    // The kept parts are copied out before the stored record is overwritten, so the caller's
    // server ends up complete too. When the address is not found, server is left unchanged.
    if (keepPlayers)
        server.m_players = stored.m_players;
    if (keepRules)
        server.m_rules = stored.m_rules;
    stored = server;
    return true;
}

} // namespace tarvik
