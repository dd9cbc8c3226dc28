#pragma once
// The "Get Latest Server List" commands: which web source fills which
// category, and the three command sequences (Quake, QuakeWorld, Hexen II).
//
// Source hosts are settings (section "Internet" of the settings store); the
// paths are fixed:
//   ListFileHost        default lists.tarvik.org   sources 62001, 62010-62012
//   QuakeListHost       default quake.tarvik.org   source 62002
//   QuakeWorldListHost  default qw.tarvik.org      sources 62003-62007
// A host may carry ":port".
//
// Each game takes its servers either from master servers or from the web
// sources above (section "Internet"):
//   QuakeWorldListSource  "masters" (default) or "web"
//   QuakeListSource       "masters" (default) or "web"
//   HexenIIListSource     "web" (default) or "masters"
//   QuakeWorldMasters     QuakeWorld masters, host:port entries separated by
//                         blanks (default kDefaultQuakeWorldMasters)
//   QuakeMasters          DarkPlaces-protocol masters (default kDefaultQuakeMasters)
//   HexenIIMasters        Hexen II masters, asked with the QuakeWorld request
//                         (default none)
//   MasterTimeout         ms a master has to answer (default 3000)
// From masters, the game's whole list goes to one category: QuakeWorld
// "Limbo" (61451), Quake "Quake Servers" (61448, from which "Capture the
// Flag" is rebuilt as with the web source), Hexen II "Limbo" (61453).

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {

class ClanDocument;

// Source string ids.
enum ListSourceId : int {
    IDS_SRC_HEXEN2 = 62001,
    IDS_SRC_QUAKE = 62002,
    IDS_SRC_QW_DEATHMATCH = 62003,
    IDS_SRC_QW_CTF = 62004,
    IDS_SRC_QW_LIMBO = 62005,
    IDS_SRC_QW_TEAM_FORTRESS = 62006,
    IDS_SRC_QW_OTHER_MOD = 62007,
    IDS_SRC_LST_AMERICA = 62010,
    IDS_SRC_LST_EUROPE = 62011,
    IDS_SRC_LST_AUSTRALIA = 62012,
};

inline constexpr const char* kDefaultQuakeWorldMasters =
    "master.quakeworld.nu:27000 master.quakeservers.net:27000 qwmaster.ocrana.de:27000 qwmaster.fodquake.net:27000";
inline constexpr const char* kDefaultQuakeMasters = "dpmaster.deathmask.net:27950";

enum class ListGame { Quake, QuakeWorld, HexenII };

struct ListFetchSetup {
    // Replaces the URL of a source id for this run (tests, tarvik-cli
    // --source). A run with replaced URLs takes the web sources.
    std::map<int, std::string> sourceUrls;
    // Masters for this run (tarvik-cli --master): the run takes the game's
    // servers from these instead of the settings' source.
    std::vector<std::string> masters;
    // The masters' time-out for this run; 0: the MasterTimeout setting.
    int masterTimeoutMs = 0;
    // Pause after each QuakeWorld category, in ms; lets busy list services breathe.
    int quakeWorldPauseMs = 1000;
    // Pause before the Hexen II worker reports its list.
    int hexenPauseMs = 100;
};

// The URL of a source id: the setup's replacement, else the host setting
// with the fixed path. Empty for an unknown id.
std::string ListSourceUrl(int sourceId, const ListFetchSetup& setup = {});
// The source that fills a category, or 0 for none.
int ListSourceOfCategory(int categoryId);

// Whether a run for game takes its servers from masters: masters given in
// setup, else web URLs given in setup, else the game's source setting.
bool UsesMasters(ListGame game, const ListFetchSetup& setup = {});
// The masters a run asks: setup's, else the game's setting.
std::vector<std::string> MastersOfGame(ListGame game, const ListFetchSetup& setup = {});
// The category a game's master list fills.
int MasterCategoryOfGame(ListGame game);
// Fills the game's master category from its masters. Nothing received:
// the category keeps what it had and the user is told; false.
bool FetchFromMasters(ClanDocument& doc, ListGame game, const ListFetchSetup& setup = {});

// Fills one category of doc from its source. The Quake "Capture the Flag"
// category is rebuilt from "Quake Servers" instead. false for a failed
// download and for categories without a source.
bool FetchCategory(ClanDocument& doc, int categoryId, const ListFetchSetup& setup = {});

struct ListFetchOutcome {
    int tried = 0; // downloads tried
    int succeeded = 0;
    bool ran = false; // false when another fetch was already running
};

// The categories a game's web sequence fills, in order (Quake's "Capture
// the Flag" is rebuilt from "Quake Servers" before that list is fetched
// again).
std::vector<int> ListSequence(ListGame game);

// A game's downloads, from masters or the web (see UsesMasters), without
// the fetching flag and without telling the views: the part of a command
// that a worker thread can run. With cancel, stops before the next category
// (and cuts the pause short) once it is set; a category is always filled
// whole or left as it was.
ListFetchOutcome DownloadGameLists(ClanDocument& doc, ListGame game, const ListFetchSetup& setup = {},
                                   const std::atomic<bool>* cancel = nullptr);

// The command sequences. Each sets doc.m_bFetching while it runs and does
// nothing when it is already set. Each follows the game's source (see
// UsesMasters): from masters, the Quake sequence rebuilds "Capture the Flag"
// and fills "Quake Servers", the QuakeWorld sequence fills "Limbo" only. The Quake sequence tells the views about
// category 61456 at the end; the QuakeWorld one tells them nothing.
ListFetchOutcome RunQuakeListCommand(ClanDocument& doc, const ListFetchSetup& setup = {});
ListFetchOutcome RunQuakeWorldListCommand(ClanDocument& doc, const ListFetchSetup& setup = {});
// The Hexen II worker's body: returns its exit code (0 success, 1 failure).
// On success the views are told about category 61453.
int HexenListWorker(ClanDocument* doc, const ListFetchSetup& setup = {});
// Starts HexenListWorker on a new thread and returns it (join or detach).
std::thread StartHexenListCommand(ClanDocument& doc, ListFetchSetup setup = {});

// Update handlers: the commands (and "Go") are enabled only while no
// fetch runs.
bool CanFetchLists(const ClanDocument& doc);
// "Go" on the control pad: runs the command for the chosen game ("quake",
// "quakeworld", "hexen ii", any case). Returns false for other games. The
// Hexen II worker is detached.
bool RunListCommandForGame(ClanDocument& doc, const std::string& game);

} // namespace tarvik
