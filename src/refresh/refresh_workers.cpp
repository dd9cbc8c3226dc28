#include "refresh/refresh_workers.h"

#include "data/categories.h"
#include "data/clan_document.h"
#include "net/network_job.h"
#include "platform/main_frame_link.h"
#include "query/address_lookup.h"
#include "query/query_engine.h"
#include "query/query_entry.h"
#include "refresh/refresh_target.h"
#include "refresh/server_status.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tarvik {

std::vector<RefreshRow> RefreshJob::RowsOf(const ServerList& list)
{
    const std::vector<ClanServer> servers = list.Servers();
    std::vector<RefreshRow> rows;
    rows.reserve(servers.size());
    for (std::size_t i = 0; i < servers.size(); ++i)
        rows.push_back({int(i), servers[i].m_strIP, servers[i].m_strPort});
    return rows;
}

namespace {

constexpr int kKindsInTurn[] = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};

// A server not asked before in a category of one game is asked that game's
// kind alone for this long before the others follow: a server from a
// QuakeWorld master costs one request, not two.
constexpr int kCategoryAloneMs = 250;

// The query kind of the game a category holds, 0 for a list of any game.
int CategoryQueryKind(int mode)
{
    switch (CategoryGame(mode)) {
    case GAME_QUAKE: return QUERY_QUAKE;
    case GAME_QUAKEWORLD: return QUERY_QUAKEWORLD;
    case GAME_HEXEN2: return QUERY_HEXEN2;
    default: return 0;
    }
}

// The kinds to ask a server, the one it last answered first.
std::vector<int> KindsToAsk(int known)
{
    std::vector<int> kinds;
    if (std::find(std::begin(kKindsInTurn), std::end(kKindsInTurn), known) != std::end(kKindsInTurn))
        kinds.push_back(known);
    for (const int kind : kKindsInTurn)
        if (kind != known)
            kinds.push_back(kind);
    return kinds;
}

// What the row shows of a server, kept from the list before it is asked.
struct ServerPlace {
    std::string ip;
    std::string port;
    std::string address;
    std::string location;
};

// Drops a port written after the address and keeps what the row shows; the
// host name is looked up when the list has none (unless lookUp is false:
// the parallel refresh looks them up side by side).
ServerPlace PlaceOf(ClanServer& working, bool lookUp = true)
{
    SplitHostPort(working.m_strIP);
    ServerPlace p{working.m_strIP, working.m_strPort, working.m_strAddress, working.m_strLocation};
    if (lookUp && (p.address.empty() || p.address == kNoAddress))
        p.address = AddressToHost(p.ip);
    return p;
}

// The host names of the places that have none, up to 16 lookups at once,
// each distinct address once.
void LookUpAddresses(std::vector<ServerPlace*>& places)
{
    std::unordered_map<std::string, std::string> names;
    std::vector<std::string> wanted;
    for (const ServerPlace* p : places)
        if ((p->address.empty() || p->address == kNoAddress) && names.emplace(p->ip, std::string()).second)
            wanted.push_back(p->ip);
    std::vector<std::string> found(wanted.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < wanted.size();)
            found[i] = AddressToHost(wanted[i]);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < std::min<std::size_t>(16, wanted.size()); ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    for (std::size_t i = 0; i < wanted.size(); ++i)
        names[wanted[i]] = std::move(found[i]);
    for (ServerPlace* p : places)
        if (p->address.empty() || p->address == kNoAddress)
            p->address = names[p->ip];
}

ClanServer TimeoutRecord(const ServerPlace& place)
{
    ClanServer t;
    t.m_strName = kStatusTimeout;
    t.m_nPing = 9999;
    t.m_strPort = place.port;
    t.m_strAddress = place.address;
    t.m_strIP = place.ip;
    t.m_strLocation = place.location;
    t.m_strMap.clear();
    t.m_strPlayers.clear();
    return t;
}

// Clears the engine's stop check when the job ends, however it ends.
class StopCheckScope {
public:
    StopCheckScope(QueryEngine& engine, std::function<bool()> check) : m_engine(engine)
    {
        m_engine.SetStopCheck(std::move(check));
    }
    ~StopCheckScope() { m_engine.SetStopCheck({}); }
    StopCheckScope(const StopCheckScope&) = delete;
    StopCheckScope& operator=(const StopCheckScope&) = delete;

private:
    QueryEngine& m_engine;
};

// What every worker shares: the target, the job, the progress reporter and
// the list being refreshed.
class Refresh {
public:
    Refresh(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
        : m_target(target), m_engine(engine), m_job(job)
    { }

    // The document and the list for the job's mode; false (after ending the
    // refresh, so the Refresh toggle does not stay down) when there is none.
    bool Begin()
    {
        ClanDocument* doc = m_target.Document();
        if (!doc || !IsServerMode(m_job.mode)) {
            if (!Quiet())
                m_prog.EndRefresh();
            return false;
        }
        m_list = &doc->GetCategoryList(m_job.mode);
        return true;
    }

    // The ends that leave the status line alone: the window is gone, or the
    // runner took the job back.
    bool Quiet() const { return m_job.cancel->load() || !m_target.MainWindowExists(); }

    int EndEarly(const char* text)
    {
        m_prog.ShowStatus(text);
        m_prog.ClearStatus();
        m_prog.EndRefresh();
        return 1;
    }

    int Finish(int steps)
    {
        m_prog.m_nFinalStep = steps;
        m_prog.ShowFinalStep();
        Pause(100);
        m_prog.ClearStatus();
        m_prog.EndRefresh();
        return 0;
    }

    // The stored entry a row shows, found by its address; false when the
    // list no longer has it.
    bool ServerOfRow(const RefreshRow& row, ClanServer& out) const
    {
        std::lock_guard lock(m_list->Lock());
        const int pos = m_list->FindServer(row.ip, row.port);
        if (pos < 0)
            return false;
        out = m_list->GetServer(pos);
        return true;
    }

    ServerUpdate Update(int key) const
    {
        ServerUpdate u;
        u.job = m_job.id;
        u.key = key;
        return u;
    }

    void Send(ServerUpdate& u)
    {
        if (u.write || u.deselect || u.progress >= 0 || !u.statuses.empty())
            m_target.ServerFinished(std::move(u));
    }

    // A server that answered no kind: its row says so, the list keeps what
    // it had but notes the silence (the next refresh asks it early).
    void ShowTimeout(ServerUpdate& u, const ServerPlace& place)
    {
        m_list->SetQueryKind(place.ip, place.port, ClanServer::kQueryKindSilent);
        const ClanServer t = TimeoutRecord(place);
        u.write = true;
        u.row = ServerRow::Of(t, ServerStatusPicture(m_job.nicknames, t));
        u.deselect = m_job.selection;
    }

    // A server that answered: stored, and its row rewritten unless its
    // picture is 0. The players and rules that written (QueryReport) does
    // not name are the stored ones: working may have been asked without.
    void StoreAndShow(ServerUpdate& u, const ServerPlace& place, ClanServer working,
                      unsigned written = QueryReport::ALL)
    {
        working.m_strIP = place.ip;
        working.m_strPort = place.port;
        m_list->StoreAnswer(working, !(written & QueryReport::PLAYER_LIST), !(written & QueryReport::RULES));
        const int picture = ServerStatusPicture(m_job.nicknames, working);
        if (picture != kPictureQuiet) {
            working.m_strAddress = place.address;
            working.m_strLocation = place.location;
            u.write = true;
            u.row = ServerRow::Of(working, picture);
            u.deselect = true;
        } else if (m_job.selection) {
            u.deselect = true;
        }
    }

    // One server, one kind after the other. -1 to go on, else the exit code.
    int AskInTurn(int key, ClanServer working)
    {
        const ServerPlace place = PlaceOf(working);
        if (!m_job.selection && !m_target.RefreshRunning())
            return EndEarly("Progress Interrupted");
        m_prog.ShowStatus(place.address);

        bool answered = false;
        for (const int kind : KindsToAsk(working.m_nQueryKind)) {
            ClanServer attempt = working;
            if (m_engine.QueryServer(attempt, kind) == 1)
                return 1; // stopped: window gone or job cancelled
            if (attempt.m_strName != kStatusTimeout) {
                working = std::move(attempt);
                if (working.m_strName != kStatusDown) // a closed port names no kind
                    working.m_nQueryKind = kind;
                answered = true;
                break;
            }
        }
        // The mode is looked at before anything is written, so a row never
        // lands in the list of another category.
        if (Quiet())
            return 1;
        if (m_target.ViewMode() != m_job.mode)
            return EndEarly("");
        ServerUpdate u = Update(key);
        if (answered)
            StoreAndShow(u, place, std::move(working));
        else
            ShowTimeout(u, place);
        Send(u);
        return -1;
    }

    RefreshTarget& m_target;
    QueryEngine& m_engine;
    const RefreshJob& m_job;
    NetworkJob m_prog;
    ServerList* m_list = nullptr;
};

} // namespace

namespace {

// The one-at-a-time walk over the job's rows. Whole list and selection
// differ only in when they look at the Refresh toggle.
int AskRowsInTurn(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
{
    Refresh r(target, engine, job);
    if (!r.Begin())
        return 1;
    r.m_prog.SetStepCount(unsigned(job.rows.size()));
    StopCheckScope stop(engine, [&r] { return r.Quiet(); });
    for (const RefreshRow& row : job.rows) {
        if (r.Quiet())
            return 1;
        if (job.selection && !target.RefreshRunning())
            return r.EndEarly("");
        ClanServer working;
        if (!r.ServerOfRow(row, working))
            continue; // removed while the refresh ran
        if (const int code = r.AskInTurn(row.key, std::move(working)); code >= 0)
            return code;
    }
    return r.Finish(int(job.rows.size()));
}

} // namespace

int RefreshAllWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
{
    return AskRowsInTurn(target, engine, job);
}

int RefreshSelectedWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
{
    return AskRowsInTurn(target, engine, job);
}

int ParallelRefreshWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
{
    Refresh r(target, engine, job);
    if (!r.Begin())
        return 1;

    // The servers to ask, with their rows' keys, found by the list's address
    // index. The servers that were silent last time go first: their
    // time-outs then pass while the others are asked, instead of at the end.
    std::vector<QueryTask> tasks;
    std::vector<ServerPlace> places;
    std::vector<int> keys;
    const int categoryKind = CategoryQueryKind(job.mode);
    tasks.reserve(job.rows.size());
    places.reserve(job.rows.size());
    keys.reserve(job.rows.size());
    {
        std::lock_guard lock(r.m_list->Lock());
        for (const bool silentPass : {true, false}) {
            for (const RefreshRow& row : job.rows) {
                const int pos = r.m_list->FindServer(row.ip, row.port);
                if (pos < 0)
                    continue; // its server has left the list
                const ClanServer& stored = r.m_list->ServerAt(pos);
                if ((stored.m_nQueryKind == ClanServer::kQueryKindSilent) != silentPass)
                    continue;
                // Without its players and rules: an answer brings its own, and
                // one that does not keeps the stored ones (StoreAndShow).
                ClanServer server = stored.WithoutPlayersAndRules();
                places.push_back(PlaceOf(server, false));
                QueryTask t;
                t.allAtOnce = true;
                if (server.m_nQueryKind > 0) {
                    // A server that answered before is asked its kind alone
                    // first: one request instead of two or three.
                    t.kinds = KindsToAsk(server.m_nQueryKind);
                    t.firstAloneMs = QueryEngine::kRetryIntervalMs;
                } else if (server.m_nQueryKind == 0 && categoryKind != 0) {
                    t.kinds = KindsToAsk(categoryKind);
                    t.firstAloneMs = kCategoryAloneMs;
                } else {
                    t.kinds = KindsToAsk(0);
                }
                t.server = std::move(server);
                tasks.push_back(std::move(t));
                keys.push_back(row.key);
            }
        }
    }
    const int steps = int(job.rows.size());
    r.m_prog.SetStepCount(unsigned(steps));
    std::vector<ServerPlace*> unnamed;
    for (auto& p : places)
        unnamed.push_back(&p);
    LookUpAddresses(unnamed);

    enum class Stop { None, Quiet, Mode, Flag } stop = Stop::None;
    auto stopped = [&] {
        if (stop == Stop::None) {
            if (r.Quiet())
                stop = Stop::Quiet;
            else if (target.ViewMode() != job.mode)
                stop = Stop::Mode;
            else if (!target.RefreshRunning())
                stop = Stop::Flag;
        }
        return stop != Stop::None;
    };
    // The status line names each server as it is taken up; the names travel
    // with the next finished server's update, so the engine's loop never
    // waits for the window.
    int finished = 0;
    std::vector<std::string> started;
    auto onStarted = [&](std::size_t i) {
        if (stop == Stop::None)
            started.push_back(places[i].address);
    };
    auto onFinished = [&](std::size_t i) {
        if (stopped())
            return;
        ServerUpdate u = r.Update(keys[i]);
        u.progress = ++finished; // the bar counts finished servers
        u.statuses = std::move(started);
        started.clear();
        const QueryTask& t = tasks[i];
        // A server whose host could not be looked up keeps its record, as
        // when it is asked one kind after the other.
        if (t.kind == 0 && t.lookupError == 0)
            r.ShowTimeout(u, places[i]);
        else {
            ClanServer answered = std::move(tasks[i].server);
            if (answered.m_strName != kStatusDown) // a closed port names no kind
                answered.m_nQueryKind = t.kind;
            r.StoreAndShow(u, places[i], std::move(answered), t.written);
        }
        r.Send(u);
    };
    {
        StopCheckScope scope(engine, stopped);
        if (!stopped()) {
            engine.SetPacketsPerSecond(job.settings.packetsPerSecond);
            engine.QueryServers(tasks, job.settings.serversInFlight, onFinished, onStarted);
        }
    }
    switch (stop) {
    case Stop::Quiet: return 1;
    case Stop::Mode: return r.EndEarly("");
    case Stop::Flag: return r.EndEarly(job.selection ? "" : "Progress Interrupted");
    case Stop::None: break;
    }
    return r.Finish(steps);
}

int RunRefreshJob(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job)
{
    if (!job.settings.oneAtATime)
        return ParallelRefreshWorker(target, engine, job);
    return job.selection ? RefreshSelectedWorker(target, engine, job) : RefreshAllWorker(target, engine, job);
}

} // namespace tarvik
