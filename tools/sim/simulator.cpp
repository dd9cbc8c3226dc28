#include "simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <queue>
#include <random>
#include <thread>

namespace tarvik::sim {

namespace {

using Clock = std::chrono::steady_clock;

// A long-running simulator must not grow without bound: requests beyond this
// many are not recorded, replies beyond this many waiting are dropped.
constexpr std::size_t kMaxRecorded = 200000;
constexpr std::size_t kMaxQueued = 100000;
// Datagrams read from one socket per pass, so one busy server cannot starve
// the others.
constexpr int kMaxReadsPerPass = 32;

// A datagram waiting for its time. With std::greater the queue yields the earliest due first, and
// among equal times the lowest order, so datagrams due together leave in the order they were made.
struct Pending {
    Clock::time_point due;
    std::uint64_t order;
    std::size_t server;
    sockaddr_in to;
    std::string bytes;
    // Also set for the endlessContinuation stream; 0 marks a single datagram.
    std::uint32_t streamLeft = 0; // endless master: datagrams still to come
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct Server {
    SimServerConfig config;
    int fd = -1;
    int replyFd = -1; // otherSource fault: replies leave from here
    std::uint16_t port = 0;
    // Seeded from the config; loss, jitter and challenges draw from this one sequence, so an added
    // draw shifts the ones after it.
    std::mt19937 rng;
    int dropped = 0; // requests dropped of the first dropFirst
    int answers = 0; // requests answered so far (players that come and go)
    MasterState master;
};

// Each server needs a descriptor, or two for a master with otherSource, so a large set can exceed
// the soft limit. Failure is ignored here; BindLoopback reports it when descriptors run out.
void RaiseFileLimit()
{
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// Binds a UDP socket on 127.0.0.1; returns the descriptor or -1 with a reason.
int BindLoopback(std::uint16_t wanted, std::uint16_t& bound, std::string& error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(wanted);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Built before close, which may change errno.
        error = "bind 127.0.0.1:" + std::to_string(wanted) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With wanted 0 the system picks a port, so the real one is read back.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}

} // namespace

struct Simulator::Impl {
    std::vector<Server> servers;
    std::thread thread;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    Clock::time_point start;
    mutable std::mutex mutex;
    std::vector<SimRequest> requests;

    void Run();
    void CloseAll();
};

// Call it only while no thread is running. Descriptors are set to -1, so a second call closes
// nothing twice; the port numbers stay.
void Simulator::Impl::CloseAll()
{
    for (Server& s : servers) {
        if (s.fd >= 0)
            ::close(s.fd), s.fd = -1;
        if (s.replyFd >= 0)
            ::close(s.replyFd), s.replyFd = -1;
    }
    for (int& fd : wake)
        if (fd >= 0)
            ::close(fd), fd = -1;
}

void Simulator::Impl::Run()
{
    // One readiness set for the wake pipe and every server's socket, so a
    // wake-up costs what is ready, not a scan of thousands of sockets.
    const int ready = ::epoll_create1(EPOLL_CLOEXEC);
    if (ready < 0)
        return;
    constexpr std::uint64_t kWakeTag = ~std::uint64_t(0);
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeTag;
        ::epoll_ctl(ready, EPOLL_CTL_ADD, wake[0], &ev);
    }
    for (std::size_t i = 0; i < servers.size(); ++i)
        if (servers[i].fd >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = i;
            ::epoll_ctl(ready, EPOLL_CTL_ADD, servers[i].fd, &ev);
        }
    std::vector<epoll_event> events(256);
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    std::uint64_t order = 0;
    char buf[kMaxDatagram + 1];

    // The result is not checked: a datagram the socket will not take is simply lost, as it could
    // be on a network.
    auto send = [&](const Pending& p) {
        const Server& s = servers[p.server];
        ::sendto(s.replyFd >= 0 ? s.replyFd : s.fd, p.bytes.data(), p.bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
    };
    // The next datagram of an endless stream: new made-up servers, no end mark.
    auto endlessDatagram = [&](Server& s) {
        std::vector<std::string> entries;
        for (int i = 0; i < std::max(1, s.config.perDatagram); ++i)
            entries.push_back(SixBytes(0x7F000000u + (++s.master.nextEndless & 0xFFFFFF), 27500));
        return MasterDatagram(s.config.kind, entries, false);
    };
    // What a master lists: its own simulator's servers, its list, what it learned.
    auto listed = [&](const Server& m, const std::string& request) {
        // Reads the learned list, so the caller must hold the mutex.
        std::vector<std::string> out;
        if (m.config.listOwn)
            for (const Server& other : servers)
                if (!IsMaster(other.config.kind))
                    out.push_back("127.0.0.1:" + std::to_string(other.port));
        out.insert(out.end(), m.config.list.begin(), m.config.list.end());
        std::string game;
        int protocol = -1;
        const bool dp = m.config.kind == SimKind::DarkPlacesMaster && DarkPlacesQuery(request, game, protocol);
        // Only learned servers are filtered. An empty game or protocol -1, in the query or in the
        // entry, means unknown and matches anything.
        for (const LearnedServer& l : m.master.learned) {
            if (dp && !game.empty() && !l.game.empty() && l.game != game)
                continue;
            if (dp && protocol >= 0 && l.protocol >= 0 && l.protocol != protocol)
                continue;
            out.push_back(AddressText(l.address));
        }
        return out;
    };

    while (!stopping.load()) {
        int timeout = -1;
        if (!queue.empty()) {
            // Rounded up, as 0.4 ms cut to 0 would make the loop spin until the datagram is due.
            // Overdue ones give 0, and the upper bound keeps the value within int; a longer wait
            // just takes several passes.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(queue.top().due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        const int n = ::epoll_wait(ready, events.data(), int(events.size()), timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (stopping.load())
            break;
        bool woken = false;
        if (n > 0) {
            for (int e = 0; e < n; ++e) {
                if (events[std::size_t(e)].data.u64 == kWakeTag) {
                    woken = true;
                    continue;
                }
                const std::size_t owned = std::size_t(events[std::size_t(e)].data.u64);
                Server& s = servers[owned];
                // What is left unread is reported again by the next epoll_wait, which is
                // level-triggered here.
                for (int reads = 0; reads < kMaxReadsPerPass; ++reads) {
                    sockaddr_in from{};
                    socklen_t fromLen = sizeof from;
                    const ssize_t got =
                        ::recvfrom(s.fd, buf, kMaxDatagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
                    if (got < 0)
                        break; // EAGAIN, or a refusal of an earlier reply
                    const auto now = Clock::now();
                    std::string request(buf, static_cast<std::size_t>(got));
                    {
                        std::lock_guard lock(mutex);
                        // Recorded before any loss, so requests dropped below show up too.
                        if (requests.size() < kMaxRecorded)
                            requests.push_back(
                                {owned, request,
                                 std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()});
                    }
                    // Draw for every request, answered or not, so a given
                    // seed loses the same requests on every run.
                    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(s.rng);
                    if (draw < s.config.lossRate)
                        continue;
                    // Counts only requests that survived the draw: with dropFirst 2, the third of
                    // those is the first to be handled.
                    if (s.dropped < s.config.dropFirst) {
                        ++s.dropped;
                        continue;
                    }
                    std::vector<std::string> replies;
                    if (IsMaster(s.config.kind)) {
                        std::lock_guard lock(mutex); // Learned() reads what heartbeats change
                        std::string back;
                        if (Heartbeat(s.master, s.config.kind, s.rng, from, request, back)) {
                            if (!back.empty())
                                replies.push_back(std::move(back));
                        } else if (s.config.faults.endless && !s.config.faults.silent
                                   && !BuildMasterReplies(s.config, request, {}).empty()) {
                            // The call above, with an empty list, only tests for a valid query,
                            // which yields at least one datagram. This one is followed by 600000
                            // more, at least 1 ms apart, so the stream lasts ten minutes or
                            // longer.
                            Pending p{now + std::chrono::milliseconds(s.config.delayMs),
                                      order++,
                                      owned,
                                      from,
                                      endlessDatagram(s),
                                      600000};
                            if (queue.size() < kMaxQueued)
                                queue.push(std::move(p));
                        } else {
                            replies = BuildMasterReplies(s.config, request, listed(s, request));
                        }
                    } else if (std::any_of(s.config.players.begin(), s.config.players.end(),
                                           [](const SimPlayer& p) { return p.joinAfter > 0 || p.leaveAfter > 0; })) {
                        // A copy, so that the config keeps the full player list for later answers.
                        // This now hides the time point of the same name until the block ends.
                        SimServerConfig now = s.config;
                        // s.answers does not yet count this reply: a player with joinAfter 1 is
                        // missing from the first answer and can appear from the second.
                        now.players = PlayersAt(s.config.players, s.answers);
                        replies = BuildReplies(now, request);
                        s.answers += replies.empty() ? 0 : 1;
                    } else {
                        replies = BuildReplies(s.config, request);
                    }
                    const bool status = s.config.kind == SimKind::QuakeWorld && !replies.empty();
                    // Drawn once per request, so all datagrams of a reply shift together and keep
                    // their order.
                    const int jitter =
                        s.config.jitterMs > 0 ? std::uniform_int_distribution<int>(0, s.config.jitterMs)(s.rng) : 0;
                    for (std::size_t k = 0; k < replies.size(); ++k) {
                        // The pieces of a split status answer after the first may come late.
                        const int delayMs =
                            s.config.delayMs + jitter + (status && k > 0 ? s.config.continuationDelayMs : 0);
                        Pending p{now + std::chrono::milliseconds(delayMs), order++, owned, from,
                                  std::move(replies[k])};
                        if (delayMs == 0)
                            send(p);
                        else if (queue.size() < kMaxQueued)
                            queue.push(std::move(p));
                    }
                    if (status && s.config.faults.endlessContinuation && queue.size() < kMaxQueued)
                        queue.push(Pending{now + std::chrono::milliseconds(s.config.delayMs + 1), order++, owned, from,
                                           QuakeWorldContinuation(100), 600000});
                }
            }
            if (woken) {
                char drain[64];
                while (::read(wake[0], drain, sizeof drain) > 0) { }
            }
        }
        // Read once for the whole loop: a stream's next datagram is due 1 ms after this, so it
        // cannot come up again in the same pass and hold off reading.
        const auto now = Clock::now();
        while (!queue.empty() && queue.top().due <= now) {
            Pending p = queue.top();
            queue.pop();
            send(p);
            // A stream occupies a single queue slot: each datagram sent puts its successor in.
            if (p.streamLeft > 0) {
                // A master's stream names new servers; a status answer's repeats its line.
                if (IsMaster(servers[p.server].config.kind))
                    p.bytes = endlessDatagram(servers[p.server]);
                // Counted from now rather than from the old due time, so a late pass is not
                // followed by a burst.
                p.due = now + std::chrono::milliseconds(1);
                p.order = order++;
                --p.streamLeft;
                queue.push(std::move(p));
            }
        }
    }
    ::close(ready);
}

Simulator::Simulator() : m_impl(std::make_unique<Impl>())
{ }

Simulator::~Simulator()
{
    // Destroying a std::thread that is still joinable would end the program.
    Stop();
}

// A running simulation is stopped first. On false, error holds the reason, no thread runs and no
// socket stays open.
bool Simulator::Start(const std::vector<SimServerConfig>& servers, std::string& error)
{
    Stop();
    RaiseFileLimit();
    Impl& d = *m_impl;
    d.servers.clear();
    d.stopping = false;
    {
        std::lock_guard lock(d.mutex);
        d.requests.clear();
    }
    if (::pipe2(d.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    for (const SimServerConfig& config : servers) {
        Server s;
        s.config = config;
        s.rng.seed(config.seed);
        s.fd = BindLoopback(config.port, s.port, error);
        if (s.fd < 0) {
            d.CloseAll();
            d.servers.clear();
            return false;
        }
        if (IsMaster(config.kind) && config.faults.otherSource) {
            std::uint16_t ignored = 0;
            s.replyFd = BindLoopback(0, ignored, error);
            // This server is not in the list yet, so CloseAll would miss its first socket.
            if (s.replyFd < 0) {
                ::close(s.fd);
                d.CloseAll();
                d.servers.clear();
                return false;
            }
        }
        d.servers.push_back(std::move(s));
    }
    // A closed server keeps its port number but nothing listens on it, so
    // the host refuses every datagram sent there. Closed only now, so no
    // later server of this start is handed the same port.
    for (Server& s : d.servers)
        if (s.config.faults.closed)
            ::close(s.fd), s.fd = -1;
    d.start = Clock::now();
    // d refers to the Impl on the heap, which outlives the thread because the destructor joins it
    // through Stop.
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop()
{
    Impl& d = *m_impl;
    if (d.thread.joinable()) {
        // Flag first, then the byte: once awake, the loop checks the flag. Without the byte an
        // epoll_wait with no timeout would sleep until the next request.
        d.stopping = true;
        const char one = 1;
        (void)!::write(d.wake[1], &one, 1);
        d.thread.join();
    }
    // After the join, as the thread uses these descriptors. The server and request lists are kept,
    // so Ports, Requests and Learned still answer.
    d.CloseAll();
}

// In the order given to Start, closed servers included. No lock is taken, as the ports are fixed
// before the thread starts.
std::vector<std::uint16_t> Simulator::Ports() const
{
    std::vector<std::uint16_t> ports;
    for (const Server& s : m_impl->servers)
        ports.push_back(s.port);
    return ports;
}

// Returns a copy, since the thread may append as soon as the lock is gone.
std::vector<SimRequest> Simulator::Requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

// An index out of range gives an empty list, as does a server that has learned nothing.
std::vector<std::string> Simulator::Learned(std::size_t server) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> out;
    if (server < m_impl->servers.size())
        for (const LearnedServer& l : m_impl->servers[server].master.learned)
            out.push_back(AddressText(l.address));
    return out;
}

} // namespace tarvik::sim
