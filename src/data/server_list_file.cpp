// The server-list file "tkservers.dat" and the lists derived from others:
// classification by server name and the two searches.

#include "data/server_list_file.h"
#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/settings_store.h"
#include "platform/user_interface.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>

namespace tarvik {

namespace {

// The spare lists sit in places 16, 20, 21, 25 and 26.
constexpr std::array<ServerListFileEntry, kServerListFileLists> kFileLists = {{
    {IDS_HEXEN2_SERVERS, 3},
    {IDS_QUAKE_SERVERS, 0},
    {IDS_QUAKE2_SERVERS, 1},
    {IDS_QWORLD_SERVERS, 2},
    {IDS_QW_LIMBO, 6},
    {IDS_QW_DEATHMATCH, 7},
    {IDS_QW_CTF, 8},
    {IDS_TEAM_FORTRESS, 9},
    {IDS_OTHER_MOD, 10},
    {IDS_QUAKE_AMERICA, 12},
    {IDS_QUAKE_EUROPE, 13},
    {IDS_QUAKE_CTF, 14},
    {IDS_QUAKE_AUSTRALIA, 15},
    {0, 16},
    {IDS_HEXEN2_LIMBO, 17},
    {IDS_HEXEN2_DEATHMATCH, 18},
    {IDS_HEXEN2_CTF, 19},
    {0, 20},
    {0, 21},
    {IDS_OTHER_LIMBO, 22},
    {IDS_OTHER_DEATHMATCH, 23},
    {IDS_OTHER_CTF, 24},
    {0, 25},
    {0, 26},
    {IDS_PAINKEEP, 28},
}};

// The lists the searches walk, in order.
constexpr std::array<int, 7> kSearchLists = {ID_FREQUENT,       IDS_QUAKE_SERVERS, IDS_QW_LIMBO, IDS_QW_CTF,
                                             IDS_TEAM_FORTRESS, IDS_QW_DEATHMATCH, IDS_OTHER_MOD};

void AppendMatching(ServerList& from, ServerList& to, const std::string& text)
{
    for (const auto& s : from.Servers())
        if (s.NameOrAddressContains(text))
            to.AddServer(s);
}

} // namespace

const std::array<ServerListFileEntry, kServerListFileLists>& ServerListFileOrder()
{
    return kFileLists;
}

std::string ClanDocument::ServerListFilePath() const
{
    const QString dir = QString::fromLocal8Bit(m_strQuakeDir.c_str());
    const QFileInfo info(dir);
    if (!m_strQuakeDir.empty() && info.isDir() && info.isExecutable()) {
        std::string path = m_strQuakeDir;
        if (path.back() != '/')
            path += '/';
        return path + "tkservers.dat";
    }
    return UserServerListFilePath();
}

std::string ClanDocument::UserServerListFilePath()
{
    return UserDataHome() + "/tarvik/tkservers.dat";
}

std::string ClanDocument::StoreServerLists()
{
    Archive ar;
    for (const auto& fl : kFileLists)
        m_lists[std::size_t(fl.place)].Serialize(ar);
    return ar.Bytes();
}

bool ClanDocument::LoadServerLists(std::string bytes, int count, std::string& reason)
{
    count = std::clamp(count, 0, kServerListFileLists);
    // Read into fresh lists; take them over only when all were read.
    auto fresh = std::make_unique<std::array<ServerList, kServerListFileLists>>();
    try {
        Archive ar(std::move(bytes));
        for (int i = 0; i < count; ++i)
            (*fresh)[std::size_t(i)].Serialize(ar);
    } catch (const ArchiveException& e) {
        reason = e.what();
        return false;
    }
    for (int i = 0; i < count; ++i)
        m_lists[std::size_t(kFileLists[std::size_t(i)].place)].TakeContentsFrom((*fresh)[std::size_t(i)]);
    return true;
}

void ClanDocument::SaveServerListFile()
{
    const std::string path = ServerListFilePath();
    // The data folder may not exist yet; a failure shows in the write below.
    QDir().mkpath(QFileInfo(QString::fromLocal8Bit(path.c_str())).absolutePath());
    if (!Archive::WriteFile(path, StoreServerLists())) {
        UI().MessageBox("Unable to open selected file.", "Tarvik", MB_OK);
        return;
    }
    SettingsStore::WriteString("ServerListFilePath", "Tarvik", path);
}

bool ClanDocument::LoadServerListFile()
{
    // The file named in the store is the one written last, wherever it is
    // (an earlier version's copy in the temporary folder is read from there
    // until the next save moves it to the data folder). When that one is gone
    // (the temporary folder emptied at boot), the data folder's copy is read.
    std::string path = SettingsStore::GetString("ServerListFilePath", "Tarvik");
    if (path.empty() || !QFileInfo::exists(QString::fromLocal8Bit(path.c_str())))
        path = UserServerListFilePath();
    std::string bytes;
    if (!Archive::ReadFile(path, bytes))
        return true; // nothing there: the lists keep their contents
    // "PainKeep Mod", the last list, is rebuilt by the classification instead.
    std::string reason;
    if (!LoadServerLists(std::move(bytes), kServerListFileLists - 1, reason)) {
        m_lastError = "damaged server list file: " + reason;
        UI().MessageBox("The server list file " + path + " is damaged (" + reason
                            + "); the server lists were kept as they were.",
                        "Tarvik", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void ClanDocument::ClassifyCtf()
{
    ServerList& target = GetCategoryList(IDS_QUAKE_CTF);
    AppendMatching(GetCategoryList(IDS_QUAKE_SERVERS), target, "ctf");
    target.RemoveDuplicateServers();
}

void ClanDocument::ClassifyPainKeep()
{
    ServerList& target = GetCategoryList(IDS_PAINKEEP);
    AppendMatching(GetCategoryList(IDS_QUAKE_SERVERS), target, "pain");
    AppendMatching(GetCategoryList(IDS_OTHER_MOD), target, "pain");
    target.RemoveDuplicateServers();
}

int ClanDocument::FindServersWithPlayer(const std::string& text)
{
    ServerList& results = GetCategoryList(ID_SEARCH_RESULTS);
    results.RemoveAllServers();
    const std::string needle = Trimmed(LowerCase(text));
    for (int id : kSearchLists)
        for (const auto& s : GetCategoryList(id).Servers())
            if (s.HasPlayerLike(needle))
                results.AddServer(s);
    results.RemoveDuplicateServers();
    return results.GetServerCount();
}

int ClanDocument::FindServersNamed(const std::string& text)
{
    ServerList& results = GetCategoryList(ID_SEARCH_RESULTS);
    results.RemoveAllServers();
    for (int id : kSearchLists)
        AppendMatching(GetCategoryList(id), results, text);
    results.RemoveDuplicateServers();
    return results.GetServerCount();
}

} // namespace tarvik
