#include "query/query_engine.h"

#include "platform/socket_error.h"
#include "query/address_lookup.h"
#include "query/quake_protocol.h"
#include "query/quakeworld_protocol.h"
#include "query/result_format.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>
#include <netinet/in.h>

namespace tarvik {

namespace {

std::int64_t NowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

constexpr int kNothingOutstandingMs = 65535;

bool ServedKind(int kind)
{
    return kind == QUERY_QUAKE || kind == QUERY_QUAKEWORLD || kind == QUERY_HEXEN2;
}

bool ShortOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// The server text "host:port" cut into its parts. A missing or empty port
// takes the kind's default; the argument is the text up to the end of the
// port. False when the port is not a usable number.
bool SplitServerText(const std::string& text, int defaultPort, std::string& host, std::uint16_t& port,
                     std::string& argument)
{
    const auto colon = text.find(':');
    host = text.substr(0, colon);
    argument = host;
    port = static_cast<std::uint16_t>(defaultPort);
    if (colon == std::string::npos)
        return true;
    std::size_t i = colon + 1;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 65535)
        value = value * 10 + (text[i++] - '0');
    if (i == colon + 1)
        return true; // "host:" is the host alone
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    argument = text.substr(0, i);
    return true;
}

std::string DottedText(std::uint32_t address)
{
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

} // namespace

int DefaultQueryPort(int kind)
{
    switch (kind) {
    case QUERY_QUAKE: return 26000;
    case QUERY_QUAKEWORLD: return 27500;
    case QUERY_HEXEN2: return 26900;
    default: return 0;
    }
}

void TransferWrittenFields(const ClanServer& source, unsigned written, ClanServer& target)
{
    if (written & QueryReport::NAME)
        target.m_strName = source.m_strName;
    if (written & QueryReport::ADDRESS)
        target.m_strAddress = source.m_strAddress;
    if (written & QueryReport::MAP)
        target.m_strMap = source.m_strMap;
    if (written & QueryReport::PING)
        target.m_nPing = source.m_nPing;
    if (written & QueryReport::PLAYERS)
        target.m_nPlayers = source.m_nPlayers;
    if (written & QueryReport::MAX_PLAYERS)
        target.m_nMaxPlayers = source.m_nMaxPlayers;
    if (written & QueryReport::PLAYERS_TEXT)
        target.m_strPlayers = source.m_strPlayers;
    if (written & QueryReport::PLAYER_LIST)
        target.m_players = source.m_players;
    if (written & QueryReport::RULES)
        target.m_rules = source.m_rules;
}

struct QueryEngine::TaskState {
    ResolvedHost host;
    std::string hostText;
    std::string serverText;
    std::vector<ClanServer> results; // one per kind, each starting as the caller's record
    std::vector<QueryReport> reports;
    std::vector<std::size_t> entries; // token per kind; SIZE_MAX before it starts
    std::vector<char> done;
    std::vector<std::string> errors;
    bool decided = false;
};

QueryEngine::QueryEngine() : m_buffer(std::make_unique<unsigned char[]>(kReceiveBuffer + 1))
{ }

QueryEngine::~QueryEngine()
{
    ReleaseTable();
}

void QueryEngine::ResetJob()
{
    ReleaseTable();
    m_report.written = 0;
    m_nOpen = 0;
    m_receiveTime = 0;
    m_tasks = nullptr;
    m_taskState.clear();
    m_nextTask = 0;
    m_tasksInFlight = 0;
    m_onFinished = nullptr;
    m_onStarted = nullptr;
    m_awaiting = 0;
    m_pacer.Reset(0, 0);
}

int QueryEngine::QueryServer(ClanServer& server, int kind)
{
    if (!ServedKind(kind))
        return 0;
    ResetJob();
    m_openLimit = kOpenLimit;
    const std::string text = server.m_strIP + ":" + server.m_strPort;
    m_bHexen2 = kind == QUERY_HEXEN2;
    const int defaultPort = DefaultQueryPort(kind);
    if (m_bHexen2)
        kind = QUERY_QUAKE;

    std::string host, argument;
    std::uint16_t port = 0;
    if (!SplitServerText(text, defaultPort, host, port, argument)) {
        std::fprintf(stderr, "%s: bad port\n", text.c_str());
        return 0;
    }
    const ResolvedHost resolved = ResolveQueryHost(host);
    if (!resolved.ok) {
        std::fprintf(stderr, "%s: %s\n", host.c_str(), LookupErrorText(resolved.error).c_str());
        return 0;
    }
    AddEntry(argument, port, kind, m_bHexen2, resolved, m_result, m_report);

    const int rc = RunTable();
    if (rc == 0)
        TransferWrittenFields(m_result, m_report.written, server);
    ReleaseTable();
    return rc;
}

int QueryEngine::QueryServers(std::vector<QueryTask>& tasks, int maxOpen,
                              const std::function<void(std::size_t)>& onFinished,
                              const std::function<void(std::size_t)>& onStarted)
{
    static const long descriptorLimit = RaiseOpenFileLimit();
    (void)descriptorLimit;
    ResetJob();
    m_tasks = &tasks;
    m_taskState.assign(tasks.size(), TaskState{});
    m_openLimit = std::max(1, maxOpen);
    m_onFinished = &onFinished;
    m_onStarted = &onStarted;
    for (auto& t : tasks) {
        t.finished = false;
        t.kind = 0;
        t.lookupError = 0;
        t.address.clear();
        t.errorText.clear();
    }
    // Name and reverse lookups of every server first, side by side: one at a
    // time, a slow name server would hold up the whole job.
    std::vector<std::string> hosts;
    hosts.reserve(tasks.size());
    for (const auto& t : tasks)
        hosts.push_back(t.server.m_strIP.substr(0, t.server.m_strIP.find(':')));
    m_resolved = ResolveQueryHosts(hosts);
    m_pacer.Reset(m_packetsPerSecond, NowUs());
    const int rc = RunTable();
    ReleaseTable();
    m_resolved.clear();
    m_tasks = nullptr;
    m_taskState.clear();
    m_onFinished = nullptr;
    m_onStarted = nullptr;
    return rc;
}

QueryEntry& QueryEngine::AddEntry(const std::string& argument, std::uint16_t port, int kind, bool hexen2,
                                  const ResolvedHost& host, ClanServer& result, QueryReport& report)
{
    auto e = std::make_unique<QueryEntry>();
    e->argument = argument;
    e->hostName = host.hostName;
    e->addresses = host.addresses;
    e->kind = kind;
    e->port = port;
    e->mainRetriesLeft = kRetryCount;
    e->playerWindow = kPlayerWindow;
    e->hexen2 = hexen2;
    e->token = m_table.size();
    e->result = &result;
    e->report = &report;
    m_pending.push_back(e->token);
    m_table.push_back(std::move(e));
    return *m_table.back();
}

void QueryEngine::ReleaseTable()
{
    for (auto& e : m_table)
        e->socket.Close();
    m_wait.Clear();
    m_openEntries.clear();
    m_pending.clear();
    m_delayed.clear();
    m_table.clear();
    m_nOpen = 0;
}

int QueryEngine::RunTable()
{
    const auto stopped = [this] {
        if (!m_stopCheck || !m_stopCheck())
            return false;
        ReleaseTable();
        return true;
    };
    if (stopped())
        return 1;
    StartEntries();
    while (m_nOpen > 0 || !m_delayed.empty() || TasksWaiting()) {
        if (stopped())
            return 1;
        bool overdue = false;
        const int waitMs = WaitMs(NowUs(), overdue);
        int err = 0;
        const int n = m_wait.Wait(waitMs, m_ready, err);
        if (n < 0) {
            std::fprintf(stderr, "select: %s\n", SystemErrorText(err).c_str());
            ReleaseTable();
            return -1;
        }
        if (n == 0) {
            TimeoutCheck();
            StartEntries();
            continue;
        }
        m_receiveTime = NowUs();
        for (const std::size_t token : m_ready) {
            QueryEntry& e = *m_table[token];
            if (!e.socket.IsOpen())
                continue;
            ReceiveFrom(e);
            if (m_tasks && e.status) {
                DropLaterAttempts(e);
                HurryEarlierAttempts(e);
            }
        }
        // A server that keeps sending datagrams the engine ignores must not
        // hold off the retries and time-outs of the whole table.
        if (overdue)
            TimeoutCheck();
        StartEntries();
    }
    return 0;
}

void QueryEngine::StartEntries()
{
    ReleaseDelayed(NowUs());
    for (;;) {
        if (m_tasks)
            AdmitTasks();
        if (m_pending.empty())
            return;
        while (!m_pending.empty()) {
            if (!m_tasks && m_nOpen >= m_openLimit)
                return;
            QueryEntry& e = *m_table[m_pending.front()];
            if (e.started) { // left out: its task was decided without it
                m_pending.pop_front();
                continue;
            }
            const StartResult r = StartEntry(e);
            if (r == StartResult::Short) {
                // Fewer servers in flight rather than failures: the entry
                // waits for a descriptor that a finishing server gives back.
                m_openLimit = std::max(1, m_tasksInFlight - 1);
                return;
            }
            m_pending.pop_front();
            if (r == StartResult::Failed)
                EntryDone(e);
        }
    }
}

QueryEngine::StartResult QueryEngine::StartEntry(QueryEntry& e)
{
    const char* step = "socket";
    int err = 0;
    if (e.addresses.empty() || !e.socket.Open(e.addresses.front(), e.port, step, err)) {
        if (m_tasks && m_nOpen > 0 && ShortOfDescriptors(err))
            return StartResult::Short;
        e.failure = std::string(step) + ": " + SystemErrorText(err);
        std::fprintf(stderr, "%s\n", e.failure.c_str());
        e.status = kStatusSysError;
        e.started = true;
        return StartResult::Failed;
    }
    e.started = true;
    e.awaiting = true;
    ++m_awaiting;
    m_wait.Add(e.socket.Descriptor(), e.token);
    e.openSlot = m_openEntries.size();
    m_openEntries.push_back(e.token);
    ++m_nOpen;
    SendFirstRequest(e);
    return StartResult::Started;
}

void QueryEngine::SendFirstRequest(QueryEntry& e)
{
    if (e.kind == QUERY_QUAKEWORLD)
        SendMain(e, QuakeWorldStatusRequest());
    else
        SendMain(e, ServerInfoRequest(e.hexen2));
}

void QueryEngine::SendMain(QueryEntry& e, const std::string& bytes)
{
    SendRequest(e, bytes, e.mainRetriesLeft, e.mainSendTime, e.mainLastSend, e.mainResent);
}

void QueryEngine::SendPlayerAsk(QueryEntry& e, QueryEntry::PlayerAsk& ask)
{
    SendRequest(e, PlayerInfoRequest(ask.index), ask.retriesLeft, ask.sendTime, ask.lastSend, ask.resent);
}

void QueryEngine::SendRequest(QueryEntry& e, const std::string& bytes, int& counter, std::int64_t& sendTime,
                              std::int64_t& lastSend, bool& resent)
{
    int err = 0;
    if (e.socket.Send(bytes.data(), bytes.size(), err) != WSA_OK)
        std::fprintf(stderr, "send: %s\n", SystemErrorText(err).c_str());
    lastSend = NowUs();
    resent = counter != kRetryCount;
    if (!e.status)
        m_pacer.Sent(lastSend, 1); // a status request: paid from the pace's budget
    if (counter == kRetryCount) {
        sendTime = lastSend;
        ++e.requests;
    } else if (e.walkResendUs && e.status) {
        return; // adaptive resends are bounded by time, not by count
    }
    --counter;
}

void QueryEngine::SendRuleRequest(QueryEntry& e)
{
    if (e.nextRule)
        SendMain(e, RuleInfoRequest(*e.nextRule));
}

// Asks the next players until the window is full or every index is asked.
void QueryEngine::FillPlayerWindow(QueryEntry& e)
{
    while (e.playerAsks.size() < std::size_t(e.playerWindow) && e.nextPlayer < e.players) {
        e.playerAsks.push_back(QueryEntry::PlayerAsk{e.nextPlayer++, kRetryCount});
        SendPlayerAsk(e, e.playerAsks.back());
    }
}

bool QueryEngine::WalkDone(const QueryEntry& e)
{
    return !e.nextRule && e.nextPlayer >= e.players && e.playerAsks.empty();
}

void QueryEngine::ReceiveFrom(QueryEntry& e)
{
    std::size_t length = 0;
    int err = 0;
    const int rc = e.socket.Receive(m_buffer.get(), kReceiveBuffer, length, err);
    if (rc == WSAECONNABORTED) {
        e.status = kStatusDown;
        CloseEntry(e);
        ReportEntry(e);
        EntryDone(e);
        return;
    }
    if (rc != WSA_OK)
        return;
    m_buffer[length] = 0;
    if (e.kind == QUERY_QUAKEWORLD)
        QuakeWorldReply(e, m_buffer.get(), length);
    else
        QuakeReply(e, m_buffer.get(), length);
}

void QueryEngine::QuakeWorldReply(QueryEntry& e, const unsigned char* data, std::size_t length)
{
    if (e.joinUntilUs) {
        // A further datagram while the answer may still go on.
        if (!JoinQuakeWorldPart(e.joined, data, length))
            std::fprintf(stderr, "%s: ignoring a datagram that does not continue the status answer\n",
                         e.argument.c_str());
        if (++e.joinedParts >= kJoinMaxParts)
            EndJoin(e);
        return;
    }
    if (e.status)
        return; // a late datagram of an answer already read
    FirstAnswer(e);
    e.pingTotal += Elapsed(e.mainLastSend); // from the transmission it answers, or the last before it
    if (length < kQuakeWorldSplitHint) {
        ParseQuakeWorldStatus(e, data, length);
        FinishEntry(e, false);
        return;
    }
    // Long enough to have been cut by a full output buffer: the rest may
    // follow. The entry counts as answered meanwhile (an empty status that
    // EndJoin replaces), so no request is repeated.
    StartQuakeWorldAnswer(e.joined, data, length);
    e.joinedParts = 1;
    const std::int64_t rttUs = std::max<std::int64_t>(m_receiveTime - e.mainLastSend, 0);
    e.joinUntilUs = m_receiveTime
        + std::clamp<std::int64_t>(kJoinRoundTrips * rttUs, std::int64_t(kJoinMinMs) * 1000,
                                   std::int64_t(kJoinMaxMs) * 1000);
    e.status = std::string();
}

void QueryEngine::EndJoin(QueryEntry& e)
{
    e.joinUntilUs = 0;
    e.status.reset();
    ParseQuakeWorldStatus(e, reinterpret_cast<const unsigned char*>(e.joined.c_str()), e.joined.size());
    std::string().swap(e.joined);
    FinishEntry(e, false); // without a host name it ends as a time-out, as a one-datagram answer
}

int QueryEngine::Elapsed(std::int64_t since) const
{
    const std::int64_t ms = (m_receiveTime - since) / 1000;
    return ms > INT_MAX ? INT_MAX : ms < 0 ? 0 : static_cast<int>(ms);
}

namespace {

// Milliseconds until a channel's current request is due again (may be
// negative when overdue); a channel whose request is yet to be sent is due now.
std::int64_t ChannelLeftUs(int counter, std::int64_t sendTime, std::int64_t now)
{
    if (counter == QueryEngine::kRetryCount)
        return 0;
    const std::int64_t due = sendTime
        + static_cast<std::int64_t>(QueryEngine::kRetryCount - counter + 1) * QueryEngine::kRetryIntervalMs * 1000;
    return due - now;
}

bool Due(int counter, std::int64_t sendTime, std::int64_t now)
{
    return ChannelLeftUs(counter, sendTime, now) <= 0;
}

// The same for a walk channel, which may resend earlier (walkResendUs).
std::int64_t WalkLeftUs(const QueryEntry& e, int counter, std::int64_t sendTime, std::int64_t lastSend,
                        std::int64_t now)
{
    if (!e.walkResendUs || counter == QueryEngine::kRetryCount)
        return ChannelLeftUs(counter, sendTime, now);
    const std::int64_t giveUp =
        sendTime + static_cast<std::int64_t>(QueryEngine::kRetryCount + 1) * QueryEngine::kRetryIntervalMs * 1000;
    return std::min(giveUp, lastSend + e.walkResendUs) - now;
}

bool WalkDue(const QueryEntry& e, int counter, std::int64_t sendTime, std::int64_t lastSend, std::int64_t now)
{
    return WalkLeftUs(e, counter, sendTime, lastSend, now) <= 0;
}

// True when a walk request has had all the transmissions it gets.
bool WalkExhausted(const QueryEntry& e, int counter, std::int64_t sendTime, std::int64_t now)
{
    if (!e.walkResendUs)
        return counter <= 0;
    return now - sendTime
        >= static_cast<std::int64_t>(QueryEngine::kRetryCount + 1) * QueryEngine::kRetryIntervalMs * 1000;
}

} // namespace

int QueryEngine::WaitMs(std::int64_t now, bool& overdue) const
{
    std::int64_t wait = static_cast<std::int64_t>(kRetryIntervalMs) * 1000;
    for (const std::size_t token : m_openEntries) {
        const QueryEntry& e = *m_table[token];
        std::int64_t left;
        if (e.joinUntilUs) {
            left = e.joinUntilUs - now;
        } else if (!e.status) {
            left = ChannelLeftUs(e.mainRetriesLeft, e.mainSendTime, now);
            if (e.giveUpAtUs)
                left = std::min(left, e.giveUpAtUs - now);
        } else {
            left = static_cast<std::int64_t>(kNothingOutstandingMs) * 1000;
            if (e.nextRule)
                left = std::min(left, WalkLeftUs(e, e.mainRetriesLeft, e.mainSendTime, e.mainLastSend, now));
            const std::size_t active = std::min(e.playerAsks.size(), std::size_t(e.playerWindow));
            for (std::size_t k = 0; k < active; ++k) {
                const auto& ask = e.playerAsks[k];
                left = std::min(left, WalkLeftUs(e, ask.retriesLeft, ask.sendTime, ask.lastSend, now));
            }
        }
        if (left <= 0)
            overdue = true;
        wait = std::min(wait, left);
    }
    for (const std::size_t token : m_delayed)
        wait = std::min(wait, m_table[token]->notBeforeUs - now);
    // The next server to take up, when only the pace holds it back.
    if (TasksWaiting() && m_tasksInFlight < m_openLimit && m_awaiting < m_pacer.ExpectedLimit())
        wait = std::min(wait, m_pacer.WaitUs(now, 1));
    // A job that can be stopped looks at its stop check often enough that
    // the one who stops it (the window) never waits long.
    if (m_stopCheck)
        wait = std::min<std::int64_t>(wait, std::int64_t(kStopCheckMs) * 1000);
    // Round up so that the wake-up finds the request due.
    const std::int64_t ms = (wait + 999) / 1000;
    return static_cast<int>(std::max<std::int64_t>(ms, kShortestWaitMs));
}

void QueryEngine::TimeoutCheck()
{
    const std::int64_t now = NowUs();
    m_scratch = m_openEntries;
    for (const std::size_t token : m_scratch) {
        QueryEntry& e = *m_table[token];
        if (!e.socket.IsOpen())
            continue;
        if (e.joinUntilUs) {
            if (now >= e.joinUntilUs)
                EndJoin(e);
            continue;
        }
        if (!e.status) {
            if (e.giveUpAtUs && now >= e.giveUpAtUs) {
                FinishEntry(e, false);
                continue;
            }
            if (!Due(e.mainRetriesLeft, e.mainSendTime, now))
                continue;
            if (e.mainRetriesLeft > 0)
                SendFirstRequest(e);
            else
                FinishEntry(e, false);
            continue;
        }
        if (e.nextRule) {
            if (!WalkDue(e, e.mainRetriesLeft, e.mainSendTime, e.mainLastSend, now)) {
                // On the fixed schedule the player channel waits for the rule
                // channel's due moment; an adaptive walk looks at both.
                if (!e.walkResendUs)
                    continue;
            } else if (!WalkExhausted(e, e.mainRetriesLeft, e.mainSendTime, now)) {
                SendRuleRequest(e);
            } else {
                e.nextRule.reset();
                FinishEntry(e, false);
                continue;
            }
        }
        // Each player request on its own: sent again when due, given up
        // (an empty slot, or lost too often) when it had all its tries.
        bool gaveUp = false;
        for (std::size_t k = 0; k < std::min(e.playerAsks.size(), std::size_t(e.playerWindow));) {
            auto& ask = e.playerAsks[k];
            if (!WalkDue(e, ask.retriesLeft, ask.sendTime, ask.lastSend, now)) {
                ++k;
            } else if (!WalkExhausted(e, ask.retriesLeft, ask.sendTime, now)) {
                if (e.playerWindow > 1 && e.playerAsks.size() > 1) {
                    // A request of the window went unanswered: the server may
                    // drop requests that come close together (darkplaces
                    // does), so its players are asked one at a time from now
                    // on, the later ones from the start of their schedule.
                    e.playerWindow = 1;
                    for (std::size_t later = 1; later < e.playerAsks.size(); ++later)
                        e.playerAsks[later].retriesLeft = kRetryCount;
                    if (k > 0)
                        break;
                }
                SendPlayerAsk(e, ask);
                ++k;
            } else {
                e.playerAsks.erase(e.playerAsks.begin() + std::ptrdiff_t(k));
                gaveUp = true;
            }
        }
        if (gaveUp) {
            if (e.playerWindow == 1 && !e.playerAsks.empty() && e.playerAsks.front().retriesLeft == kRetryCount)
                SendPlayerAsk(e, e.playerAsks.front()); // held back after a drop: its turn now
            FillPlayerWindow(e);
            if (WalkDone(e))
                FinishEntry(e, false);
        }
    }
}

void QueryEngine::FinishEntry(QueryEntry& e, bool force)
{
    if (!e.socket.IsOpen())
        return;
    bool finished;
    if (!e.status) {
        e.status = kStatusTimeout;
        finished = true;
    } else {
        finished = force || e.kind == QUERY_QUAKEWORLD || WalkDone(e);
    }
    if (!finished)
        return;
    CloseEntry(e);
    ReportEntry(e);
    // What the answer was read into is in the result now.
    std::vector<QueryPlayer>().swap(e.playerList);
    std::vector<QueryRule>().swap(e.ruleList);
    std::vector<QueryEntry::PlayerAsk>().swap(e.playerAsks);
    std::string().swap(e.joined);
    EntryDone(e);
}

void QueryEngine::CloseEntry(QueryEntry& e)
{
    if (!e.socket.IsOpen())
        return;
    if (e.awaiting) {
        e.awaiting = false;
        --m_awaiting;
    }
    m_wait.Remove(e.socket.Descriptor());
    e.socket.Close();
    const std::size_t last = m_openEntries.back();
    m_openEntries[e.openSlot] = last;
    m_table[last]->openSlot = e.openSlot;
    m_openEntries.pop_back();
    --m_nOpen;
}

void QueryEngine::ReportEntry(QueryEntry& e)
{
    ClanServer& r = *e.result;
    unsigned& written = e.report->written;
    const std::string& status = *e.status;
    if (status == kStatusDown || status == kStatusTimeout) {
        r.m_strName = status;
        written |= QueryReport::NAME;
        return;
    }
    if (e.errorText)
        return;
    r.m_strName = status;
    r.m_strAddress = e.hostName;
    r.m_strMap = e.map.value_or(std::string());
    r.m_nPing = e.requests > 0 ? e.pingTotal / e.requests : 0;
    r.m_nPlayers = e.players;
    r.m_nMaxPlayers = e.maxPlayers;
    r.m_strPlayers = std::to_string(e.players) + "/" + std::to_string(e.maxPlayers);
    // Players asked a few at a time may answer out of turn: listed by number.
    if (e.kind == QUERY_QUAKE)
        std::stable_sort(e.playerList.begin(), e.playerList.end(),
                         [](const QueryPlayer& a, const QueryPlayer& b) { return a.number < b.number; });
    r.m_players.clear();
    r.m_players.reserve(e.playerList.size());
    for (const auto& p : e.playerList) {
        ClanMember m;
        m.m_nNumber = p.number;
        m.m_strName = PlayerNameText(p.name);
        m.m_nFrags = p.frags;
        m.m_nTime = p.time;
        m.m_nTopColor = p.shirt;
        m.m_nBottomColor = p.pants;
        m.m_strEmail = p.address.value_or(std::string());
        m.m_nPing = p.ping;
        m.m_strSkin = p.skin.value_or(std::string());
        r.m_players.push_back(std::move(m));
    }
    r.m_rules = RuleTexts(e.ruleList, e.kind);
    written |= QueryReport::ALL;
}

// ---- many-server jobs ----

// The status requests a task sends as soon as it is taken up.
int QueryEngine::FirstPackets(const QueryTask& t)
{
    if (!t.allAtOnce || t.firstAloneMs > 0)
        return 1;
    return int(t.kinds.size());
}

bool QueryEngine::TasksWaiting() const
{
    return m_tasks && m_nextTask < m_tasks->size();
}

// An entry's first answer: the pace learns whether it needed a resend.
void QueryEngine::FirstAnswer(QueryEntry& e)
{
    if (!e.awaiting)
        return;
    e.awaiting = false;
    --m_awaiting;
    m_pacer.Answered(m_receiveTime, e.mainResent);
}

void QueryEngine::AdmitTasks()
{
    std::vector<QueryTask>& tasks = *m_tasks;
    // New servers go at the pace's rate, and while the replies still
    // expected stay under what the pace carries in a second.
    const std::int64_t now = NowUs();
    while (m_tasksInFlight < m_openLimit && m_nextTask < tasks.size() && m_awaiting < m_pacer.ExpectedLimit()
           && m_pacer.MayStart(now, FirstPackets(tasks[m_nextTask]))) {
        const std::size_t i = m_nextTask++;
        QueryTask& t = tasks[i];
        TaskState& s = m_taskState[i];
        if (*m_onStarted)
            (*m_onStarted)(i);
        std::vector<int> kinds;
        for (int k : t.kinds)
            if (ServedKind(k))
                kinds.push_back(k);
        t.kinds = kinds;
        s.serverText = t.server.m_strIP + ":" + t.server.m_strPort;
        std::uint16_t port = 0;
        std::string argument;
        bool usable = !kinds.empty();
        if (usable && !SplitServerText(s.serverText, DefaultQueryPort(kinds.front()), s.hostText, port, argument)) {
            std::fprintf(stderr, "%s: bad port\n", s.serverText.c_str());
            t.lookupError = WSAEINVAL;
            t.errorText = "bad port";
            usable = false;
        }
        if (usable) {
            const auto known = m_resolved.find(s.hostText);
            s.host = known != m_resolved.end() ? known->second : ResolveQueryHost(s.hostText);
            if (!s.host.ok) {
                t.lookupError = s.host.error;
                t.errorText = LookupErrorText(s.host.error);
                std::fprintf(stderr, "%s: %s\n", s.hostText.c_str(), t.errorText.c_str());
                usable = false;
            }
        }
        ++m_tasksInFlight;
        if (!usable) {
            s.decided = true;
            t.finished = true;
            --m_tasksInFlight;
            if (*m_onFinished)
                (*m_onFinished)(i);
            continue;
        }
        t.address = DottedText(s.host.addresses.front());
        const std::size_t n = kinds.size();
        s.results.assign(n, t.server);
        s.reports.assign(n, QueryReport{});
        s.entries.assign(n, SIZE_MAX);
        s.done.assign(n, 0);
        s.errors.assign(n, std::string());
        if (t.allAtOnce) {
            for (std::size_t k = 0; k < n; ++k)
                StartAttempt(i, k);
        } else {
            StartAttempt(i, 0);
        }
        // Paced, a task's requests go out (and are paid for) before the
        // next one is weighed.
        if (m_pacer.Paced())
            return;
    }
}

void QueryEngine::StartAttempt(std::size_t task, std::size_t attempt)
{
    QueryTask& t = (*m_tasks)[task];
    TaskState& s = m_taskState[task];
    int kind = t.kinds[attempt];
    std::string host, argument;
    std::uint16_t port = 0;
    SplitServerText(s.serverText, DefaultQueryPort(kind), host, port, argument);
    const bool hexen2 = kind == QUERY_HEXEN2;
    if (hexen2)
        kind = QUERY_QUAKE;
    QueryEntry& e = AddEntry(argument, port, kind, hexen2, s.host, s.results[attempt], s.reports[attempt]);
    e.task = task;
    e.attempt = attempt;
    e.adaptiveWalk = true;
    s.entries[attempt] = e.token;
    if (!t.allAtOnce)
        return;
    // The kinds after the first wait while it goes alone; Hexen II waits
    // a moment more behind a Quake request.
    std::int64_t delayMs = 0;
    if (attempt > 0)
        delayMs = t.firstAloneMs;
    if (hexen2
        && std::find(t.kinds.begin(), t.kinds.begin() + std::ptrdiff_t(attempt), int(QUERY_QUAKE))
            != t.kinds.begin() + std::ptrdiff_t(attempt))
        delayMs += kHexenStaggerMs;
    if (delayMs > 0) {
        e.notBeforeUs = NowUs() + delayMs * 1000;
        m_pending.pop_back();
        m_delayed.push_back(e.token);
    }
}

void QueryEngine::ReleaseDelayed(std::int64_t now)
{
    for (std::size_t i = 0; i < m_delayed.size();) {
        QueryEntry& e = *m_table[m_delayed[i]];
        if (e.started || e.notBeforeUs <= now) {
            if (!e.started)
                m_pending.push_back(e.token);
            m_delayed[i] = m_delayed.back();
            m_delayed.pop_back();
        } else {
            ++i;
        }
    }
}

// Once an attempt has a status its task keeps it or an earlier kind's
// answer, so the later kinds need not be asked any further.
void QueryEngine::DropLaterAttempts(const QueryEntry& e)
{
    TaskState& s = m_taskState[e.task];
    if (s.decided)
        return;
    for (std::size_t k = e.attempt + 1; k < s.entries.size(); ++k) {
        if (s.entries[k] == SIZE_MAX || s.done[k])
            continue;
        QueryEntry& later = *m_table[s.entries[k]];
        if (later.socket.IsOpen())
            CloseEntry(later);
        later.started = true;
        s.done[k] = 1;
    }
}

// A later kind answered: an earlier kind that is still silent would have
// answered by now if the server spoke it, as its requests went out at the
// same moment. It gets a few of the answering kind's round trips more
// (kHurryMinMs at least) instead of the whole time-out, so a QuakeWorld or
// Hexen II server is known long before the Quake request times out.
void QueryEngine::HurryEarlierAttempts(const QueryEntry& e)
{
    TaskState& s = m_taskState[e.task];
    const QueryTask& t = (*m_tasks)[e.task];
    if (s.decided || !t.allAtOnce || e.attempt == 0 || *e.status == kStatusDown || *e.status == kStatusSysError
        || *e.status == kStatusTimeout)
        return;
    const std::int64_t rttUs = std::int64_t(e.pingTotal / std::max(e.requests, 1)) * 1000;
    const std::int64_t graceUs = std::clamp<std::int64_t>(kHurryRoundTrips * rttUs, std::int64_t(kHurryMinMs) * 1000,
                                                          std::int64_t(kRetryCount + 1) * kRetryIntervalMs * 1000);
    const std::int64_t deadline = m_receiveTime + graceUs;
    for (std::size_t k = 0; k < e.attempt; ++k) {
        if (s.entries[k] == SIZE_MAX || s.done[k])
            continue;
        QueryEntry& earlier = *m_table[s.entries[k]];
        if (earlier.status || (earlier.giveUpAtUs && earlier.giveUpAtUs <= deadline))
            continue;
        earlier.giveUpAtUs = deadline;
    }
}

void QueryEngine::EntryDone(QueryEntry& e)
{
    if (!m_tasks)
        return;
    TaskState& s = m_taskState[e.task];
    if (s.decided)
        return;
    s.done[e.attempt] = 1;
    if (!e.failure.empty())
        s.errors[e.attempt] = e.failure;
    else if (e.errorText)
        s.errors[e.attempt] = *e.errorText;
    DecideTask(e.task);
}

void QueryEngine::DecideTask(std::size_t task)
{
    QueryTask& t = (*m_tasks)[task];
    TaskState& s = m_taskState[task];
    if (s.decided)
        return;
    const std::size_t n = t.kinds.size();
    std::size_t kept = n;
    for (std::size_t k = 0; k < n; ++k) {
        if (!s.done[k]) {
            if (s.entries[k] == SIZE_MAX)
                StartAttempt(task, k);
            return; // an earlier kind may still answer
        }
        if (s.results[k].m_strName != kStatusTimeout) {
            kept = k;
            break;
        }
    }
    s.decided = true;
    const std::size_t chosen = kept < n ? kept : n - 1;
    t.server = std::move(s.results[chosen]);
    t.written = s.reports[chosen].written;
    if (kept < n) {
        t.kind = t.kinds[kept];
        t.errorText = s.errors[kept];
    } else {
        t.kind = 0;
    }
    // The later kinds of an all-at-once task are no longer wanted.
    for (std::size_t k = 0; k < n; ++k) {
        if (s.entries[k] == SIZE_MAX)
            continue;
        QueryEntry& other = *m_table[s.entries[k]];
        if (other.socket.IsOpen())
            CloseEntry(other);
        else if (!other.started)
            other.started = true; // never started: leave it out
    }
    // Nothing reads a decided task's answers again: they go now, not at the
    // end of the job, so a large job's memory follows what is in flight.
    std::vector<ClanServer>().swap(s.results);
    std::vector<QueryReport>().swap(s.reports);
    std::vector<std::string>().swap(s.errors);
    t.finished = true;
    --m_tasksInFlight;
    if (*m_onFinished)
        (*m_onFinished)(task);
}

} // namespace tarvik
