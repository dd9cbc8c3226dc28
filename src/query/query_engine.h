#pragma once
// QueryEngine asks Quake, QuakeWorld and Hexen II servers for their status over
// UDP. One job serves a table of servers through a single readiness wait:
// every server has its own connected socket, requests are repeated at 1000
// and 1500 ms and given up at 2000 ms, and a Quake server is walked for its
// rules one request at a time and for its players a few at a time. A QuakeWorld status answer split
// over several datagrams is joined before it is read. A ping is the time
// from the last transmission of a request to its answer, averaged over the
// server's requests.

#include "data/clan_server.h"
#include "platform/udp_socket.h"
#include "query/address_lookup.h"
#include "query/query_entry.h"
#include "query/send_pacer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

// One server of a many-server job and, after the job, its outcome.
struct QueryTask {
    ClanServer server; // reads m_strIP and m_strPort; gets the kept answer
    std::vector<int> kinds{QUERY_QUAKE}; // kinds to try, most wanted first
    bool allAtOnce = false; // ask every kind at once rather than in turn
    // With allAtOnce: the first kind goes alone, the others only when it
    // has not answered this many milliseconds later (0: all go at once).
    // For a server whose kind is known, which then costs one request.
    int firstAloneMs = 0;

    // Outcome.
    bool finished = false;
    int kind = 0; // kind whose answer was kept; 0 when none answered
    unsigned written = 0; // the fields (QueryReport) the kept answer wrote into server
    int lookupError = 0; // WinSock number when the host could not be resolved
    std::string address; // the dotted address that was asked
    std::string errorText; // an error text the server sent, or a socket failure
};

class QueryEngine {
public:
    static constexpr int kRetryCount = 3;
    static constexpr int kRetryIntervalMs = 500;
    static constexpr int kOpenLimit = 20;
    // The largest UDP datagram: every reply is read whole; what limits
    // memory are the bounds on rules, players and texts (query_entry.h).
    static constexpr int kReceiveBuffer = 65536;
    static constexpr int kShortestWaitMs = 10;
    // The longest wait between two looks at the stop check.
    static constexpr int kStopCheckMs = 50;
    // In an all-at-once task the Hexen II request follows the Quake one this
    // much later: some servers drop server-info requests that come close
    // together from one address, and a Quake answer makes it unnecessary.
    static constexpr int kHexenStaggerMs = 250;
    // A kind that has not answered once a later kind did gets this many of
    // the later kind's round trips more, and at least kHurryMinMs.
    static constexpr int kHurryRoundTrips = 2;
    static constexpr int kHurryMinMs = 100;
    // A hostile server could name new rules for ever; a real one has a few dozen.
    static constexpr std::size_t kMaxRules = kMaxQueryRules;
    // A QuakeWorld answer whose first datagram is long enough to have been
    // cut (kQuakeWorldSplitHint) is waited on for its continuation this many
    // round trips, at least kJoinMinMs and at most kJoinMaxMs, and for at
    // most kJoinMaxParts datagrams in all.
    static constexpr int kJoinRoundTrips = 4;
    static constexpr int kJoinMinMs = 20;
    static constexpr int kJoinMaxMs = 250;
    static constexpr int kJoinMaxParts = 16;
    // Player requests of a Quake walk out at once per server; the rule walk
    // is one request at a time (each names the previous rule).
    static constexpr int kPlayerWindow = 4;

    QueryEngine();
    ~QueryEngine();
    QueryEngine(const QueryEngine&) = delete;
    QueryEngine& operator=(const QueryEngine&) = delete;

    // Queries one server of the given kind (1 Quake, 2 QuakeWorld, 5 Hexen
    // II) and writes what it learnt into server; other kinds are not served.
    // 0 when the job ran or was not served, -1 when the readiness wait failed
    // (server untouched), 1 when the stop check ended it (server untouched).
    int QueryServer(ClanServer& server, int kind);

    // Queries many servers as one job, at most maxOpen of them in flight and
    // taken up at the pace SetPacketsPerSecond sets, and calls onFinished with a task's index as soon as that task is
    // decided. With several kinds a task tries them in turn until one does
    // not time out, or with allAtOnce asks all at once and keeps the first
    // in order that did not time out. Lowers the number in flight when the
    // process runs short of descriptors. A lost rule or player request of a
    // Quake walk is sent again after four round trips (100-500 ms) rather
    // than after a fixed second, and given up at the usual two seconds.
    // onStarted is called with a task's index when the task is taken up,
    // before its first request.
    // 0, or -1 when the readiness wait failed (unfinished tasks untouched),
    // or 1 when the stop check ended the job.
    int QueryServers(std::vector<QueryTask>& tasks, int maxOpen = kOpenLimit,
                     const std::function<void(std::size_t)>& onFinished = {},
                     const std::function<void(std::size_t)>& onStarted = {});

    // The pace of later many-server jobs: status requests per second at
    // most (SendPacer); 0 or less: servers are taken up as fast as maxOpen
    // allows. A one-server job is never paced.
    void SetPacketsPerSecond(int packetsPerSecond) { m_packetsPerSecond = packetsPerSecond; }
    int PacketsPerSecond() const { return m_packetsPerSecond; }
    // The pace the last many-server job ended with (packets per second).
    int LastRate() const { return m_pacer.Rate(); }

    // Asked on the job's thread before each pass of every later job; when it
    // answers true the job ends at once with its sockets closed and returns
    // 1: QueryServer leaves the record untouched, QueryServers leaves the
    // undecided tasks unfinished and calls back no more. Keep it cheap (it
    // runs every few milliseconds). An empty function never stops a job.
    void SetStopCheck(std::function<bool()> stop) { m_stopCheck = std::move(stop); }

    // Makes the next readiness wait fail with err (tests of that path).
    void FailNextWaitForTesting(int err) { m_wait.FailNextWait(err); }

private:
    struct TaskState;
    enum class StartResult { Started, Failed, Short };

    // Job set-up.
    QueryEntry& AddEntry(const std::string& argument, std::uint16_t port, int kind, bool hexen2,
                         const ResolvedHost& host, ClanServer& result, QueryReport& report);
    void ResetJob();
    int RunTable();
    void StartEntries();
    StartResult StartEntry(QueryEntry& e);
    void ReleaseTable();

    // Requests.
    void SendFirstRequest(QueryEntry& e);
    void SendMain(QueryEntry& e, const std::string& bytes);
    void SendPlayerAsk(QueryEntry& e, QueryEntry::PlayerAsk& ask);
    void SendRequest(QueryEntry& e, const std::string& bytes, int& counter, std::int64_t& sendTime,
                     std::int64_t& lastSend, bool& resent);
    void SendRuleRequest(QueryEntry& e);
    void FillPlayerWindow(QueryEntry& e);
    static bool WalkDone(const QueryEntry& e);

    // Replies.
    void ReceiveFrom(QueryEntry& e);
    void QuakeReply(QueryEntry& e, const unsigned char* data, std::size_t length);
    bool QuakeServerInfo(QueryEntry& e, const unsigned char* body, std::size_t p);
    bool QuakePlayerInfo(QueryEntry& e, const unsigned char* body, std::size_t p);
    bool QuakeRuleInfo(QueryEntry& e, const unsigned char* body, std::size_t p);
    void QuakeWorldReply(QueryEntry& e, const unsigned char* data, std::size_t length);
    void EndJoin(QueryEntry& e);

    // Time-outs and the end of an entry.
    int WaitMs(std::int64_t now, bool& overdue) const;
    void TimeoutCheck();
    void FinishEntry(QueryEntry& e, bool force);
    void CloseEntry(QueryEntry& e);
    void ReportEntry(QueryEntry& e);
    void EntryDone(QueryEntry& e);
    int Elapsed(std::int64_t since) const; // ms from since to the pass's receive time

    // Many-server jobs.
    void AdmitTasks();
    void StartAttempt(std::size_t task, std::size_t attempt);
    void DecideTask(std::size_t task);
    void HurryEarlierAttempts(const QueryEntry& e);
    void DropLaterAttempts(const QueryEntry& e);
    void ReleaseDelayed(std::int64_t now);
    bool TasksWaiting() const;
    static int FirstPackets(const QueryTask& t);
    void FirstAnswer(QueryEntry& e);

    // The running job.
    std::vector<std::unique_ptr<QueryEntry>> m_table;
    ClanServer m_result;
    QueryReport m_report;
    bool m_bHexen2 = false;
    int m_nOpen = 0;
    std::int64_t m_receiveTime = 0;

    ReadinessWait m_wait;
    std::vector<std::size_t> m_openEntries; // tokens of entries with a socket
    std::vector<std::size_t> m_ready;
    std::vector<std::size_t> m_scratch;
    std::deque<std::size_t> m_pending; // tokens of entries not yet started
    std::vector<std::size_t> m_delayed; // tokens of entries held back (notBeforeUs)
    int m_openLimit = kOpenLimit; // entries (one-server job) or tasks in flight

    // Many-server job state (empty for a one-server job).
    std::vector<QueryTask>* m_tasks = nullptr;
    std::vector<TaskState> m_taskState;
    std::size_t m_nextTask = 0;
    std::unordered_map<std::string, ResolvedHost> m_resolved; // host text -> lookup
    int m_tasksInFlight = 0;
    const std::function<void(std::size_t)>* m_onFinished = nullptr;
    const std::function<void(std::size_t)>* m_onStarted = nullptr;
    std::function<bool()> m_stopCheck;
    int m_packetsPerSecond = SendPacer::kDefaultPacketsPerSecond;
    SendPacer m_pacer{0};
    int m_awaiting = 0; // open entries still waiting for their first answer

    std::unique_ptr<unsigned char[]> m_buffer;
};

} // namespace tarvik
