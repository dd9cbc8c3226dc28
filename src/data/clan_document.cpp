/*
 * Holds a clan's records and moves them to and from the clan file. Saving and loading both go
 * through Serialize, which writes the records itself and passes reading on to LoadClanFile; the
 * two have to agree on the order of every field. Members and links are found by text regardless of
 * case, wars by number, and the indexes returned hold only until the list changes. Observers hear
 * of a newly opened file through UpdateAllViews.
 */
#include "data/clan_document.h"

#include "data/categories.h"
#include "platform/settings_store.h"
#include "platform/user_interface.h"

#include <algorithm>

namespace tarvik {

namespace {

// The fewest bytes each stored record can take (one byte per empty text).
constexpr std::size_t kMinMemberBytes = 8 + 2 * 4;
// These sizes have to stay lower bounds. LoadClanFile multiplies them by the record counts, and a
// size set too high would make it refuse intact files. Here five texts and two 4-byte integers
// give 13.
constexpr std::size_t kMinWarBytes = 5 + 2 * 4;
constexpr std::size_t kMinServerBytes = 9;
constexpr std::size_t kMinLinkBytes = 2;

template <class T>
void SwapAt(std::vector<T>& v, int a, int b)
{
    // An index outside the list makes the swap do nothing. Negative values are refused before the
    // casts, which would turn them into huge numbers.
    if (a < 0 || b < 0 || std::size_t(a) >= v.size() || std::size_t(b) >= v.size())
        return;
    std::swap(v[std::size_t(a)], v[std::size_t(b)]);
}

} // namespace

ClanDocument::ClanDocument() = default;

ClanDocument::~ClanDocument() = default;

// Never fails: an id without a place of its own gives the catch-all list.
ServerList& ClanDocument::GetCategoryList(int id)
{
    return m_lists[std::size_t(CategoryPlace(id))];
}

// Members

void ClanDocument::SetMember(int index, const ClanMember& member)
{
    // An index outside the list stores no member.
    if (index >= 0 && std::size_t(index) < m_members.size())
        m_members[std::size_t(index)] = member;
    // Every member with a home page keeps a link to it.
    if (EqualNoCase(member.m_strWebUrl, "http://"))
        return;
    ClanLink link;
    link.m_strName = member.m_strName + " Web Address";
    link.m_strUrl = member.m_strWebUrl;
    // Links are matched by URL, so one that already has this address is overwritten, name
    // included, instead of being added twice. For a member called Ace it is then named "Ace Web
    // Address".
    const int found = FindLink(link.m_strUrl);
    if (found < 0)
        AddLink(link);
    else
        m_links[std::size_t(found)] = link;
}

void ClanDocument::RemoveMember(const std::string& name)
{
    const int i = FindMember(name);
    if (i >= 0)
        m_members.erase(m_members.begin() + i);
}

// Returns the first match or -1. With two members of the same name, RemoveMember therefore takes
// out the earlier one.
int ClanDocument::FindMember(const std::string& name) const
{
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (EqualNoCase(m_members[i].m_strName, name))
            return int(i);
    return -1;
}

void ClanDocument::SwapMembers(int a, int b)
{
    SwapAt(m_members, a, b);
}

// Wars

void ClanDocument::AddWar(const ClanWar& war)
{
    ClanWar copy = war;
    // The caller's number is replaced by one above the largest in use. With wars 1, 2 and 5 the
    // next is 6, so a gap left by RemoveWar is not filled and no two wars added here share a
    // number.
    copy.m_nNumber = LastWarNumber() + 1;
    m_wars.push_back(copy);
}

int ClanDocument::LastWarNumber() const
{
    // Starting from 0 gives the first war of an empty list the number 1.
    int last = 0;
    for (const auto& w : m_wars)
        last = std::max(last, w.m_nNumber);
    return last;
}

// Stores the war as given, its number too. FindWar and RemoveWar go by that number, so the caller
// has to keep it distinct.
void ClanDocument::SetWar(int index, const ClanWar& war)
{
    if (index >= 0 && std::size_t(index) < m_wars.size())
        m_wars[std::size_t(index)] = war;
}

int ClanDocument::FindWar(int number) const
{
    for (std::size_t i = 0; i < m_wars.size(); ++i)
        if (m_wars[i].m_nNumber == number)
            return int(i);
    return -1;
}

void ClanDocument::RemoveWar(int number)
{
    if (number < 0)
        return;
    const int i = FindWar(number);
    if (i >= 0)
        m_wars.erase(m_wars.begin() + i);
}

void ClanDocument::SwapWars(int a, int b)
{
    SwapAt(m_wars, a, b);
}

// Links

void ClanDocument::SetLink(int index, const ClanLink& link)
{
    if (index >= 0 && std::size_t(index) < m_links.size())
        m_links[std::size_t(index)] = link;
}

int ClanDocument::FindLink(const std::string& url) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i)
        if (EqualNoCase(m_links[i].m_strUrl, url))
            return int(i);
    return -1;
}

void ClanDocument::RemoveLink(const std::string& url)
{
    const int i = FindLink(url);
    if (i >= 0)
        m_links.erase(m_links.begin() + i);
}

void ClanDocument::SwapLinks(int a, int b)
{
    SwapAt(m_links, a, b);
}

// Life cycle

void ClanDocument::ResetContents()
{
    m_strClanWeb.clear();
    m_strClanName.clear();
    m_strEmail.clear();
    m_strSmtpHost.clear();
    m_strLastPath.clear();
    m_strQWCommand.clear();
    m_strQuakeCommand.clear();
    m_strQuakeDir.clear();
    m_members.clear();
    m_wars.clear();
    m_links.clear();
    m_gameOption = GameOption();
    m_player = ClanMember();
    // Only the frequent servers belong to the clan file; the other server lists are left as they
    // are.
    GetCategoryList(IDS_FREQUENT_SERVERS).RemoveAllServers();
}

bool ClanDocument::OnNewDocument()
{
    ResetContents();
    m_bModified = false;
    return true;
}

// The four counts come first because LoadClanFile has to know how many records follow. Everything
// after them has no key or marker, so a field added or moved here needs the same change there.
void ClanDocument::Serialize(Archive& ar)
{
    if (ar.IsLoading()) {
        LoadClanFile(ar);
        return;
    }
    ServerList& frequent = GetCategoryList(IDS_FREQUENT_SERVERS);
    const std::vector<ClanServer> servers = frequent.Servers();
    ar.WriteInt(std::int32_t(m_members.size()));
    ar.WriteInt(std::int32_t(m_wars.size()));
    ar.WriteInt(std::int32_t(servers.size()));
    ar.WriteInt(std::int32_t(m_links.size()));
    // Records are serialized from copies, so writing cannot alter the ones in the document.
    for (auto m : m_members)
        m.Serialize(ar);
    for (auto w : m_wars)
        w.Serialize(ar);
    for (auto s : servers)
        s.Serialize(ar);
    for (auto l : m_links)
        l.Serialize(ar);
    for (std::string* t : {&m_strLastPath, &m_strSmtpHost, &m_strEmail, &m_strClanName, &m_strClanWeb,
                           &m_strQuakeCommand, &m_strQuakeDir, &m_strQWCommand})
        ar.WriteString(*t);
    m_gameOption.Serialize(ar);
    m_player.Serialize(ar);
    m_selectedServer.Serialize(ar);
    // The two Hexen texts travel in the string list at the end, command first; LoadClanFile takes
    // them back by position.
    m_extension = {m_strHexenCommand, m_strHexenDir};
    ar.WriteStringList(m_extension);
}

void ClanDocument::LoadClanFile(Archive& ar)
{
    // Everything is read into a fresh document first; this one changes only
    // when the whole file was read.
    ClanDocument fresh;
    // A braced list is evaluated from left to right, so the counts are read in file order:
    // members, wars, servers, links.
    const std::int32_t counts[4] = {ar.ReadInt(), ar.ReadInt(), ar.ReadInt(), ar.ReadInt()};
    // Has to come before the conversion to size_t, which would make a negative count enormous.
    for (std::int32_t c : counts)
        if (c < 0)
            throw ArchiveException("negative record count");
    // Two members, one war, three servers and one link need at least 2*16 + 13 + 3*9 + 2 = 74
    // bytes. Checking this first keeps a damaged count from causing a huge reserve or a long loop
    // below.
    const std::size_t need = std::size_t(counts[0]) * kMinMemberBytes + std::size_t(counts[1]) * kMinWarBytes
        + std::size_t(counts[2]) * kMinServerBytes + std::size_t(counts[3]) * kMinLinkBytes;
    if (need > ar.Remaining())
        throw ArchiveException("record counts larger than the file");

    for (std::int32_t i = 0; i < counts[0]; ++i) {
        ClanMember m;
        m.Serialize(ar);
        fresh.AddMember(m);
    }
    for (std::int32_t i = 0; i < counts[1]; ++i) {
        ClanWar w;
        w.Serialize(ar);
        // AddWar numbers the wars afresh, so they come out as 1, 2, 3 and so on in file order.
        fresh.AddWar(w);
    }
    // The servers wait in a plain vector, because they go into this document's existing list at
    // the end.
    std::vector<ClanServer> servers;
    servers.reserve(std::size_t(counts[2]));
    for (std::int32_t i = 0; i < counts[2]; ++i) {
        ClanServer s;
        s.Serialize(ar);
        servers.push_back(std::move(s));
    }
    for (std::int32_t i = 0; i < counts[3]; ++i) {
        ClanLink l;
        l.Serialize(ar);
        fresh.AddLink(l);
    }
    for (std::string* t : {&fresh.m_strLastPath, &fresh.m_strSmtpHost, &fresh.m_strEmail, &fresh.m_strClanName,
                           &fresh.m_strClanWeb, &fresh.m_strQuakeCommand, &fresh.m_strQuakeDir, &fresh.m_strQWCommand})
        *t = ar.ReadString();
    fresh.m_gameOption.Serialize(ar);
    fresh.m_player.Serialize(ar);
    fresh.m_selectedServer.Serialize(ar);
    fresh.m_extension = ar.ReadStringList();

    // The whole file was read: take it over.
    m_members = std::move(fresh.m_members);
    m_wars = std::move(fresh.m_wars);
    m_links = std::move(fresh.m_links);
    ServerList& frequent = GetCategoryList(IDS_FREQUENT_SERVERS);
    // Emptied first, so the file's servers replace the previous ones instead of joining them.
    frequent.RemoveAllServers();
    for (const auto& s : servers)
        frequent.AddServer(s);
    m_strLastPath = std::move(fresh.m_strLastPath);
    m_strSmtpHost = std::move(fresh.m_strSmtpHost);
    m_strEmail = std::move(fresh.m_strEmail);
    m_strClanName = std::move(fresh.m_strClanName);
    m_strClanWeb = std::move(fresh.m_strClanWeb);
    m_strQuakeCommand = std::move(fresh.m_strQuakeCommand);
    m_strQuakeDir = std::move(fresh.m_strQuakeDir);
    m_strQWCommand = std::move(fresh.m_strQWCommand);
    m_gameOption = fresh.m_gameOption;
    m_player = fresh.m_player;
    m_selectedServer = fresh.m_selectedServer;
    m_extension = std::move(fresh.m_extension);
    // The entries are used only if there are exactly two, as Serialize writes them.
    if (m_extension.size() == 2) {
        m_strHexenCommand = m_extension[0];
        m_strHexenDir = m_extension[1];
    }
}

bool ClanDocument::OnOpenDocument(const std::string& path)
{
    m_lastError.clear();
    // Done before the clan file is touched, so the server lists are loaded even if that file turns
    // out to be missing or damaged.
    LoadServerListFile();
    std::string bytes;
    if (!Archive::ReadFile(path, bytes)) {
        m_lastError = "cannot open " + path;
        UI().MessageBox("Unable to open selected file.", "Tarvik", MB_OK | MB_ICONERROR);
        return false;
    }
    try {
        Archive ar(std::move(bytes));
        Serialize(ar);
    } catch (const ArchiveException& e) {
        m_lastError = std::string("damaged file: ") + e.what();
        UI().MessageBox("The clan file " + path + " is damaged (" + e.what() + "); nothing was loaded from it.",
                        "Tarvik", MB_OK | MB_ICONERROR);
        return false;
    }
    // Reached only after a complete load; on failure the modified flag stays as it was and no view
    // is told.
    m_bModified = false;
    UpdateAllViews(nullptr);
    return true;
}

bool ClanDocument::OnSaveDocument(const std::string& path)
{
    // Set before serializing, because the path is itself one of the texts stored in the file.
    m_strLastPath = path;
    Archive ar;
    Serialize(ar);
    if (!Archive::WriteFile(path, ar.Bytes())) {
        m_lastError = "cannot write " + path;
        UI().MessageBox("Unable to open selected file.", "Tarvik", MB_OK | MB_ICONERROR);
        return false;
    }
    // Remembered only once the file really is there.
    SettingsStore::WriteString("LastFilePathName", "Tarvik", path);
    // After a failed write the flag is left alone, so unsaved changes still count as unsaved.
    m_bModified = false;
    return true;
}

// Views

void ClanDocument::AddObserver(DocumentObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ClanDocument::RemoveObserver(DocumentObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void ClanDocument::UpdateAllViews(DocumentObserver* sender, long hint, void* hintObject)
{
    // The loop runs over a copy, so OnUpdate may add or remove observers without upsetting it. One
    // removed during the round can still be called from the copy and has to exist until the round
    // ends. The sender is skipped; with nullptr nobody is.
    const auto observers = m_observers;
    for (auto* o : observers)
        if (o != sender)
            o->OnUpdate(sender, hint, hintObject);
}

} // namespace tarvik
