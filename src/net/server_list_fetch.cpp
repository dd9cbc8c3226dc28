/*
 * Fills a document's server categories for one game, either from master servers or from web pages,
 * and wraps that work in commands of which one at a time can run per document. A command takes the
 * document's fetching flag, then DownloadGameLists asks UsesMasters for the route: one
 * FetchFromMasters call, or a FetchCategory call for each entry of ListSequence. Two constant
 * tables drive the web route, the first from category to source and kind of fetch, the second from
 * source to host setting and path. The Quake and QuakeWorld commands run on the calling thread,
 * while the Hexen II one gets its own.
 */
#include "net/server_list_fetch.h"

#include "data/categories.h"
#include "data/clan_document.h"
#include "net/master_query.h"
#include "net/web_server_list.h"
#include "platform/settings_store.h"

#include <chrono>

namespace tarvik {

namespace {

enum class SourceHost { ListFile, Quake, QuakeWorld };

struct Source {
    int id;
    SourceHost host;
    const char* path;
};

// ListSourceUrl joins the host setting and the path with nothing between them, so each path must
// begin with a slash.
constexpr Source kSources[] = {
    {IDS_SRC_HEXEN2, SourceHost::ListFile, "/servers/hexen.html"},
    {IDS_SRC_QUAKE, SourceHost::Quake, "/servers.html"},
    {IDS_SRC_QW_DEATHMATCH, SourceHost::QuakeWorld, "/cgi-win/qwscgi.exe/1_300_E"},
    {IDS_SRC_QW_CTF, SourceHost::QuakeWorld, "/cgi-win/qwscgi.exe/1_200_B"},
    {IDS_SRC_QW_LIMBO, SourceHost::QuakeWorld, "/cgi-win/qwscgi.exe/1_380_A"},
    {IDS_SRC_QW_TEAM_FORTRESS, SourceHost::QuakeWorld, "/cgi-win/qwscgi.exe/1_200_C"},
    {IDS_SRC_QW_OTHER_MOD, SourceHost::QuakeWorld, "/cgi-win/qwscgi.exe/1_200_D"},
    {IDS_SRC_LST_AMERICA, SourceHost::ListFile, "/servers/ip-usa.lst"},
    {IDS_SRC_LST_EUROPE, SourceHost::ListFile, "/servers/ip-eua.lst"},
    {IDS_SRC_LST_AUSTRALIA, SourceHost::ListFile, "/servers/ip-aus.lst"},
};

enum class Fetch { QuakeWorld, Hexen, Quake, Ctf };

struct CategorySource {
    int category;
    int source;
    Fetch fetch;
};

// Each category has one row. With a duplicate, ListSourceOfCategory would take the first row and
// FetchCategory the last. Source 0 marks the category that is computed from the document instead
// of downloaded, and DownloadGameLists relies on that 0 to leave it out of its counts.
constexpr CategorySource kCategories[] = {
    {IDS_QUAKE_SERVERS, IDS_SRC_QUAKE, Fetch::Quake},
    {IDS_QUAKE_AMERICA, IDS_SRC_LST_AMERICA, Fetch::Quake},
    {IDS_QUAKE_EUROPE, IDS_SRC_LST_EUROPE, Fetch::Quake},
    {IDS_QUAKE_AUSTRALIA, IDS_SRC_LST_AUSTRALIA, Fetch::Quake},
    {IDS_QUAKE_CTF, 0, Fetch::Ctf},
    {IDS_QW_LIMBO, IDS_SRC_QW_LIMBO, Fetch::QuakeWorld},
    {IDS_QW_DEATHMATCH, IDS_SRC_QW_DEATHMATCH, Fetch::QuakeWorld},
    {IDS_QW_CTF, IDS_SRC_QW_CTF, Fetch::QuakeWorld},
    {IDS_TEAM_FORTRESS, IDS_SRC_QW_TEAM_FORTRESS, Fetch::QuakeWorld},
    {IDS_OTHER_MOD, IDS_SRC_QW_OTHER_MOD, Fetch::QuakeWorld},
    {IDS_HEXEN2_LIMBO, IDS_SRC_HEXEN2, Fetch::Hexen},
};

std::string HostSetting(SourceHost host)
{
    switch (host) {
    case SourceHost::ListFile: return SettingsStore::GetString("Internet", "ListFileHost", "lists.tarvik.org");
    case SourceHost::Quake: return SettingsStore::GetString("Internet", "QuakeListHost", "quake.tarvik.org");
    case SourceHost::QuakeWorld: return SettingsStore::GetString("Internet", "QuakeWorldListHost", "qw.tarvik.org");
    }
    return {};
}

// Sets the document's fetching flag for one command; refuses when it is set.
class FetchingFlag {
public:
    explicit FetchingFlag(ClanDocument& doc) : m_doc(doc)
    {
        int idle = 0;
        // Test and set are one atomic step, so of two commands starting together just one gets the
        // flag. A separate read and write would let both through.
        m_owned = m_doc.m_bFetching.compare_exchange_strong(idle, 1);
    }
    // Releases the flag on every early return. After an explicit Clear this does nothing, so it
    // cannot wipe a flag that another command has taken in the meantime.
    ~FetchingFlag() { Clear(); }
    void Clear()
    {
        if (m_owned)
            m_doc.m_bFetching = 0;
        m_owned = false;
    }
    bool Owned() const { return m_owned; }

private:
    ClanDocument& m_doc;
    bool m_owned = false;
};

// Pauses ms, in short steps so that a cancel ends it early.
void PauseUnlessCancelled(int ms, const std::atomic<bool>* cancel)
{
    if (!cancel) {
        Pause(ms);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A 120 ms pause sleeps about 50, 50 and 20 ms, so a cancel is noticed within roughly 50 ms.
    // The cast drops fractions of a millisecond; the added 1 keeps the last fraction from becoming
    // a zero sleep and a busy loop.
    while (!*cancel && std::chrono::steady_clock::now() < end)
        Pause(std::min<int>(
            50,
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count())
                + 1));
}

const char* SourceKey(ListGame game)
{
    switch (game) {
    case ListGame::Quake: return "QuakeListSource";
    case ListGame::QuakeWorld: return "QuakeWorldListSource";
    case ListGame::HexenII: return "HexenIIListSource";
    }
    return "";
}

} // namespace

bool UsesMasters(ListGame game, const ListFetchSetup& setup)
{
    if (!setup.masters.empty())
        return true;
    if (!setup.sourceUrls.empty())
        return false;
    // The setting is compared trimmed and in any case, and a value other than "masters", a
    // misspelt one included, selects the web sources.
    const std::string fallback = game == ListGame::HexenII ? "web" : "masters";
    return EqualNoCase(Trimmed(SettingsStore::GetString("Internet", SourceKey(game), fallback)), "masters");
}

std::vector<std::string> MastersOfGame(ListGame game, const ListFetchSetup& setup)
{
    if (!setup.masters.empty())
        return setup.masters;
    switch (game) {
    case ListGame::Quake:
        return SplitMasterList(SettingsStore::GetString("Internet", "QuakeMasters", kDefaultQuakeMasters));
    case ListGame::QuakeWorld:
        return SplitMasterList(SettingsStore::GetString("Internet", "QuakeWorldMasters", kDefaultQuakeWorldMasters));
    case ListGame::HexenII: return SplitMasterList(SettingsStore::GetString("Internet", "HexenIIMasters", ""));
    }
    return {};
}

int MasterCategoryOfGame(ListGame game)
{
    switch (game) {
    case ListGame::Quake: return IDS_QUAKE_SERVERS;
    case ListGame::QuakeWorld: return IDS_QW_LIMBO;
    case ListGame::HexenII: return IDS_HEXEN2_LIMBO;
    }
    return 0;
}

bool FetchFromMasters(ClanDocument& doc, ListGame game, const ListFetchSetup& setup)
{
    MasterQueryOptions options;
    // Hexen II shares the QuakeWorld request; only Quake uses the DarkPlaces one.
    options.kind = game == ListGame::Quake ? MasterKind::DarkPlaces : MasterKind::QuakeWorld;
    options.timeoutMs = setup.masterTimeoutMs > 0
        ? setup.masterTimeoutMs
        : SettingsStore::GetInt("Internet", "MasterTimeout", kDefaultMasterTimeoutMs);
    // The range check covers both origins of the value: a setup time-out of 50 ms is replaced by
    // the default just as a setting of 50 would be, not raised to 100.
    if (options.timeoutMs < 100 || options.timeoutMs > 60000)
        options.timeoutMs = kDefaultMasterTimeoutMs;
    WebServerList fetcher;
    fetcher.m_pDocument = &doc;
    return fetcher.FetchMasterList(MasterCategoryOfGame(game), MastersOfGame(game, setup), options);
}

std::string ListSourceUrl(int sourceId, const ListFetchSetup& setup)
{
    // A replacement is used exactly as given, so it has to bring its own scheme, host and path.
    if (auto it = setup.sourceUrls.find(sourceId); it != setup.sourceUrls.end())
        return it->second;
    for (const auto& s : kSources)
        if (s.id == sourceId)
            return "http://" + HostSetting(s.host) + s.path;
    return {};
}

int ListSourceOfCategory(int categoryId)
{
    for (const auto& c : kCategories)
        if (c.category == categoryId)
            return c.source;
    return 0;
}

bool FetchCategory(ClanDocument& doc, int categoryId, const ListFetchSetup& setup)
{
    const CategorySource* entry = nullptr;
    for (const auto& c : kCategories)
        if (c.category == categoryId)
            entry = &c;
    if (!entry)
        return false;
    // This needs no URL and no connection. It reports true without a download, which is why
    // callers that count downloads must check the source id too.
    if (entry->fetch == Fetch::Ctf) {
        doc.ClassifyCtf();
        return true;
    }
    WebServerList fetcher;
    fetcher.m_pDocument = &doc;
    const std::string url = ListSourceUrl(entry->source, setup);
    switch (entry->fetch) {
    case Fetch::QuakeWorld: return fetcher.FetchQuakeWorldList(categoryId, url);
    case Fetch::Hexen: return fetcher.FetchHexenList(categoryId, url);
    case Fetch::Quake: return fetcher.FetchQuakeList(categoryId, url);
    case Fetch::Ctf: break;
    }
    return false;
}

// The order matters for Quake: "Capture the Flag" stands before "Quake Servers" because it is
// rebuilt from the list that the last fetch then replaces.
std::vector<int> ListSequence(ListGame game)
{
    switch (game) {
    case ListGame::Quake:
        return {IDS_QUAKE_AMERICA, IDS_QUAKE_EUROPE, IDS_QUAKE_AUSTRALIA, IDS_QUAKE_CTF, IDS_QUAKE_SERVERS};
    case ListGame::QuakeWorld: return {IDS_QW_LIMBO, IDS_QW_DEATHMATCH, IDS_QW_CTF, IDS_TEAM_FORTRESS, IDS_OTHER_MOD};
    case ListGame::HexenII: return {IDS_HEXEN2_LIMBO};
    }
    return {};
}

ListFetchOutcome DownloadGameLists(ClanDocument& doc, ListGame game, const ListFetchSetup& setup,
                                   const std::atomic<bool>* cancel)
{
    ListFetchOutcome outcome;
    outcome.ran = true;
    if (UsesMasters(game, setup)) {
        // "Capture the Flag" is classified from the Quake list as it stood
        // before that list is fetched again, as with the web source.
        if (game == ListGame::Quake)
            doc.ClassifyCtf();
        outcome.tried = 1;
        outcome.succeeded = FetchFromMasters(doc, game, setup) ? 1 : 0;
        return outcome;
    }
    // Only QuakeWorld pauses between categories; for the other games the 0 makes the pause below
    // return at once.
    const int pauseMs = game == ListGame::QuakeWorld ? setup.quakeWorldPauseMs : 0;
    for (int category : ListSequence(game)) {
        if (cancel && *cancel)
            break;
        // A failed category does not end the run. If one of Quake's four downloads fails, the
        // outcome is tried 4 and succeeded 3, the rebuilt category being in neither count.
        const bool ok = FetchCategory(doc, category, setup);
        // Only downloads count; the rebuilt "Capture the Flag" list is no fetch.
        if (ListSourceOfCategory(category) != 0) {
            ++outcome.tried;
            outcome.succeeded += ok ? 1 : 0;
        }
        PauseUnlessCancelled(pauseMs, cancel);
    }
    return outcome;
}

ListFetchOutcome RunQuakeListCommand(ClanDocument& doc, const ListFetchSetup& setup)
{
    FetchingFlag flag(doc);
    // The default outcome has ran false, which tells a busy document from a run whose downloads
    // all failed.
    if (!flag.Owned())
        return {};
    const ListFetchOutcome outcome = DownloadGameLists(doc, ListGame::Quake, setup);
    // Released before the views are told, so a view that asks CanFetchLists during the update is
    // not held off by this finished command.
    flag.Clear();
    doc.UpdateAllViews(nullptr, IDS_QUAKE_CTF, &doc);
    return outcome;
}

ListFetchOutcome RunQuakeWorldListCommand(ClanDocument& doc, const ListFetchSetup& setup)
{
    // The flag is held until the function returns, through the pause after the last category as
    // well.
    FetchingFlag flag(doc);
    if (!flag.Owned())
        return {};
    return DownloadGameLists(doc, ListGame::QuakeWorld, setup);
}

int HexenListWorker(ClanDocument* doc, const ListFetchSetup& setup)
{
    if (!doc)
        return 1;
    FetchingFlag flag(*doc);
    if (!flag.Owned())
        return 1;
    // Failure returns before the views are told, and the destructor of flag releases the document.
    if (DownloadGameLists(*doc, ListGame::HexenII, setup).succeeded == 0)
        return 1;
    Pause(setup.hexenPauseMs);
    flag.Clear();
    doc->UpdateAllViews(nullptr, IDS_HEXEN2_LIMBO, doc);
    return 0;
}

std::thread StartHexenListCommand(ClanDocument& doc, ListFetchSetup setup)
{
    // The setup is moved into the closure because the parameter is gone once this function
    // returns. The document is captured by reference and must outlive the thread. The worker's
    // exit code is dropped.
    return std::thread([&doc, setup = std::move(setup)] { HexenListWorker(&doc, setup); });
}

bool CanFetchLists(const ClanDocument& doc)
{
    return doc.m_bFetching == 0;
}

bool RunListCommandForGame(ClanDocument& doc, const std::string& game)
{
    // This is an early exit only: the flag may be taken right after the read, and the command's
    // own FetchingFlag decides. So true means that a known game was handed to its command, not
    // that a list arrived, and false can also mean a busy document.
    if (!CanFetchLists(doc))
        return false;
    if (EqualNoCase(game, "quake"))
        RunQuakeListCommand(doc);
    else if (EqualNoCase(game, "quakeworld"))
        RunQuakeWorldListCommand(doc);
    else if (EqualNoCase(game, "hexen ii"))
        StartHexenListCommand(doc).detach();
    else
        return false;
    return true;
}

} // namespace tarvik
