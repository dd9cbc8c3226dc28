#include "data/server_list.h"

#include <unordered_set>

namespace tarvik {

namespace {

bool SameIpPortNoCase(const ClanServer& s, const std::string& ip, const std::string& port)
{
    return EqualNoCase(s.m_strIP, ip) && EqualNoCase(s.m_strPort, port);
}

// Case-folded identity of a server for hashing.
std::string EndpointKey(const ClanServer& s)
{
    std::string key = LowerCase(s.m_strIP);
    key.push_back('\0');
    key += LowerCase(s.m_strPort);
    return key;
}

// Bytes a stored ClanServer takes at the least: nine one-byte text prefixes.
constexpr std::size_t kMinServerBytes = 9;

} // namespace

void CQSlaveDoc::AddServer(const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    m_servers.push_back(server);
}

void CQSlaveDoc::RemoveServer(const std::string& ip, const std::string& port)
{
    const int i = FindServer(ip, port);
    if (i < 0)
        return;
    RemoveServerAt(i);
}

void CQSlaveDoc::RemoveServerAt(int index)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return;
    m_servers.erase(m_servers.begin() + index);
}

void CQSlaveDoc::RemoveAllServers()
{
    std::lock_guard lock(m_lock);
    m_servers.clear();
}

void CQSlaveDoc::SetServer(int index, const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return;
    m_servers[std::size_t(index)] = server;
}

ClanServer CQSlaveDoc::GetServer(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || std::size_t(index) >= m_servers.size())
        return ClanServer();
    return m_servers[std::size_t(index)];
}

int CQSlaveDoc::FindServer(const std::string& ip, const std::string& port) const
{
    std::lock_guard lock(m_lock);
    for (std::size_t i = 0; i < m_servers.size(); ++i)
        if (SameIpPortNoCase(m_servers[i], ip, port))
            return int(i);
    return -1;
}

bool CQSlaveDoc::UpdateServer(const ClanServer& server)
{
    std::lock_guard lock(m_lock);
    const int i = FindServer(server.m_strIP, server.m_strPort);
    if (i < 0)
        return false;
    m_servers[std::size_t(i)] = server;
    return true;
}

int CQSlaveDoc::CountServer(const ClanServer& server) const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const auto& s : m_servers)
        if (SameIpPortNoCase(s, server.m_strIP, server.m_strPort))
            ++n;
    return n;
}

int CQSlaveDoc::GetServerCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_servers.size());
}

void CQSlaveDoc::RemoveDuplicateServers()
{
    std::lock_guard lock(m_lock);
    std::unordered_set<std::string> seen;
    seen.reserve(m_servers.size() * 2);
    std::vector<ClanServer> kept;
    kept.reserve(m_servers.size());
    for (auto& s : m_servers)
        if (seen.insert(EndpointKey(s)).second)
            kept.push_back(std::move(s));
    m_servers = std::move(kept);
}

void CQSlaveDoc::Serialize(Archive& ar)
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
    m_extension.insert(m_extension.end(), extension.begin(), extension.end());
}

void CQSlaveDoc::TakeContentsFrom(CQSlaveDoc& other)
{
    std::vector<ClanServer> servers;
    std::vector<std::string> extension;
    {
        std::lock_guard lock(other.m_lock);
        servers.swap(other.m_servers);
        extension.swap(other.m_extension);
    }
    std::lock_guard lock(m_lock);
    m_servers = std::move(servers);
    m_extension = std::move(extension);
}

std::vector<ClanServer> CQSlaveDoc::Servers() const
{
    std::lock_guard lock(m_lock);
    return m_servers;
}

} // namespace tarvik
