#include "simulator.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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
// Largest UDP payload over IPv4.
constexpr std::size_t kMaxDatagram = 65507;
// Datagrams read from one socket per pass, so one busy server cannot starve
// the others.
constexpr int kMaxReadsPerPass = 32;

// ---- JSON configuration --------------------------------------------------

bool Latin1(const QJsonValue& v, const char* key, std::string& out, std::string& error) {
    if (!v.isString()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    const QString s = v.toString();
    std::string bytes;
    bytes.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() > 0xFF) {
            error = std::string("\"") + key + "\" holds a character above U+00FF";
            return false;
        }
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    out = std::move(bytes);
    return true;
}

bool Integer(const QJsonValue& v, const char* key, long long lo, long long hi, long long& out,
             std::string& error) {
    const double d = v.toDouble(0.5);
    if (!v.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < lo || d > hi) {
        error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi);
        return false;
    }
    out = static_cast<long long>(d);
    return true;
}

template <typename T>
bool IntField(const QJsonObject& o, const char* key, long long lo, long long hi, T& field,
              std::string& error) {
    if (!o.contains(key)) return true;
    long long v = 0;
    if (!Integer(o.value(key), key, lo, hi, v, error)) return false;
    field = static_cast<T>(v);
    return true;
}

bool TextField(const QJsonObject& o, const char* key, std::string& field, std::string& error) {
    return !o.contains(key) || Latin1(o.value(key), key, field, error);
}

bool BoolField(const QJsonObject& o, const char* key, bool& field, std::string& error) {
    if (!o.contains(key)) return true;
    if (!o.value(key).isBool()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    field = o.value(key).toBool();
    return true;
}

bool OnlyKeys(const QJsonObject& o, std::initializer_list<const char*> known, const char* what,
              std::string& error) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        const bool ok = std::any_of(known.begin(), known.end(),
                                    [&](const char* k) { return it.key() == QLatin1String(k); });
        if (!ok) {
            error = std::string("unknown key \"") + it.key().toStdString() + "\" in " + what;
            return false;
        }
    }
    return true;
}

constexpr int kIntMax = 2147483647;
constexpr int kIntMin = -2147483647 - 1;

bool ParsePlayer(const QJsonValue& v, std::size_t index, SimPlayer& p, std::string& error) {
    if (!v.isObject()) {
        error = "a player must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(o, {"number", "name", "top", "bottom", "frags", "time", "ping", "skin", "address"},
                  "a player", error))
        return false;
    p.number = static_cast<int>(index);
    return IntField(o, "number", kIntMin, kIntMax, p.number, error) &&
           TextField(o, "name", p.name, error) && IntField(o, "top", 0, 15, p.top, error) &&
           IntField(o, "bottom", 0, 15, p.bottom, error) &&
           IntField(o, "frags", kIntMin, kIntMax, p.frags, error) &&
           IntField(o, "time", 0, kIntMax, p.time, error) &&
           IntField(o, "ping", 0, kIntMax, p.ping, error) && TextField(o, "skin", p.skin, error) &&
           TextField(o, "address", p.address, error);
}

bool ParseServer(const QJsonValue& v, SimServerConfig& s, std::string& error) {
    if (!v.isObject()) {
        error = "a server must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(o, {"kind", "port", "name", "map", "maxPlayers", "playerCount", "address",
                      "players", "rules", "delayMs", "lossRate", "seed", "faults"},
                  "a server", error))
        return false;
    std::string kind = "quake";
    if (!TextField(o, "kind", kind, error)) return false;
    if (kind == "quake") s.kind = SimKind::Quake;
    else if (kind == "quakeworld") s.kind = SimKind::QuakeWorld;
    else if (kind == "hexen2") s.kind = SimKind::Hexen2;
    else if (kind == "silent") s.kind = SimKind::Silent;
    else {
        error = "unknown kind \"" + kind + "\" (quake, quakeworld, hexen2 or silent)";
        return false;
    }
    if (!IntField(o, "port", 0, 65535, s.port, error) || !TextField(o, "name", s.name, error) ||
        !TextField(o, "map", s.map, error) || !IntField(o, "maxPlayers", 0, 255, s.maxPlayers, error) ||
        !IntField(o, "playerCount", -1, 255, s.playerCount, error) ||
        !TextField(o, "address", s.address, error) ||
        !IntField(o, "delayMs", 0, 600000, s.delayMs, error) ||
        !IntField(o, "seed", 0, 4294967295LL, s.seed, error))
        return false;
    if (o.contains("lossRate")) {
        const QJsonValue lr = o.value("lossRate");
        if (!lr.isDouble() || lr.toDouble() < 0 || lr.toDouble() > 1) {
            error = "\"lossRate\" must be a number from 0 to 1";
            return false;
        }
        s.lossRate = lr.toDouble();
    }
    if (o.contains("players")) {
        if (!o.value("players").isArray()) {
            error = "\"players\" must be an array";
            return false;
        }
        const QJsonArray a = o.value("players").toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            SimPlayer p;
            if (!ParsePlayer(a.at(i), static_cast<std::size_t>(i), p, error)) return false;
            s.players.push_back(std::move(p));
        }
    }
    if (o.contains("rules")) {
        if (!o.value("rules").isArray()) {
            error = "\"rules\" must be an array of [name, value] pairs";
            return false;
        }
        for (const QJsonValue& r : o.value("rules").toArray()) {
            const QJsonArray pair = r.toArray();
            std::string name, value;
            if (!r.isArray() || pair.size() != 2) {
                error = "a rule must be a [name, value] pair";
                return false;
            }
            if (!Latin1(pair.at(0), "rule name", name, error) ||
                !Latin1(pair.at(1), "rule value", value, error))
                return false;
            s.rules.emplace_back(std::move(name), std::move(value));
        }
    }
    if (o.contains("faults")) {
        if (!o.value("faults").isObject()) {
            error = "\"faults\" must be an object";
            return false;
        }
        const QJsonObject f = o.value("faults").toObject();
        if (!OnlyKeys(f, {"closed", "wrongLength", "truncate", "duplicate", "oddHeader", "badPlayerLine"},
                      "\"faults\"", error))
            return false;
        if (!BoolField(f, "closed", s.faults.closed, error) ||
            !BoolField(f, "wrongLength", s.faults.wrongLength, error) ||
            !BoolField(f, "truncate", s.faults.truncate, error) ||
            !BoolField(f, "duplicate", s.faults.duplicate, error) ||
            !BoolField(f, "oddHeader", s.faults.oddHeader, error) ||
            !BoolField(f, "badPlayerLine", s.faults.badPlayerLine, error))
            return false;
    }
    return true;
}

// ---- replies -------------------------------------------------------------

void PutLong(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
    // A zero byte inside a text would end it early on the wire; cut there so
    // the packet stays well formed.
    out.append(text.c_str());
    out.push_back('\0');
}

// A NetQuake control packet. The truncate fault cuts the last two bytes
// (inside the last field) and keeps the length field in step, so only the
// reader's own bounds checks can catch it; wrongLength makes the length
// field one too big.
std::string ControlPacket(unsigned char opcode, const std::string& body, const SimFaults& faults) {
    std::string p;
    p.push_back(static_cast<char>(0x80));
    p.push_back('\0');
    p.append(2, '\0');
    p.push_back(static_cast<char>(opcode));
    p += body;
    if (p.size() > kMaxDatagram) p.resize(kMaxDatagram);
    if (faults.truncate && p.size() > 5) p.resize(p.size() - std::min<std::size_t>(2, p.size() - 5));
    const std::size_t length = p.size() + (faults.wrongLength ? 1 : 0);
    p[2] = static_cast<char>((length >> 8) & 0xFF);
    p[3] = static_cast<char>(length & 0xFF);
    return p;
}

std::string NetQuakeReply(const SimServerConfig& s, const std::string& req) {
    if (req.size() < 5 || static_cast<unsigned char>(req[0]) != 0x80 || req[1] != '\0') return {};
    const std::size_t length = (static_cast<unsigned char>(req[2]) << 8) | static_cast<unsigned char>(req[3]);
    if (length != req.size()) return {};
    const unsigned char opcode = static_cast<unsigned char>(req[4]);
    // The text of a request runs to its zero byte, or to the end when the
    // sender left it out.
    const std::string text = req.substr(5, req.find('\0', 5) == std::string::npos
                                               ? std::string::npos
                                               : req.find('\0', 5) - 5);
    switch (opcode) {
    case 0x02: { // server info
        const char* game = s.kind == SimKind::Hexen2 ? "HEXENII" : "QUAKE";
        if (text != game) return {};
        std::string body;
        PutText(body, s.address);
        PutText(body, s.name);
        PutText(body, s.map);
        const int count = s.playerCount >= 0 ? s.playerCount : static_cast<int>(s.players.size());
        body.push_back(static_cast<char>(std::clamp(count, 0, 255)));
        body.push_back(static_cast<char>(std::clamp(s.maxPlayers, 0, 255)));
        body.push_back(static_cast<char>(s.kind == SimKind::Hexen2 ? 4 : 3));
        return ControlPacket(0x83, body, s.faults);
    }
    case 0x03: { // player info: the n-th listed player; an empty slot is silent
        if (req.size() < 6) return {};
        const std::size_t n = static_cast<unsigned char>(req[5]);
        if (n >= s.players.size()) return {};
        const SimPlayer& p = s.players[n];
        std::string body;
        body.push_back(static_cast<char>(p.number & 0xFF));
        PutText(body, p.name);
        PutLong(body, ((p.top & 15) << 4) | (p.bottom & 15));
        PutLong(body, p.frags);
        PutLong(body, p.time);
        PutText(body, p.address);
        return ControlPacket(0x84, body, s.faults);
    }
    case 0x04: { // rule info: the rule after the one named; end marker after the last
        std::size_t next = 0;
        if (!text.empty()) {
            auto it = std::find_if(s.rules.begin(), s.rules.end(),
                                   [&](const auto& r) { return r.first == text; });
            next = it == s.rules.end() ? s.rules.size() : static_cast<std::size_t>(it - s.rules.begin()) + 1;
        }
        if (next >= s.rules.size()) {
            SimFaults marker = s.faults;
            marker.truncate = false; // nothing to cut in an empty body
            return ControlPacket(0x85, {}, marker);
        }
        std::string body;
        PutText(body, s.rules[next].first);
        PutText(body, s.rules[next].second);
        return ControlPacket(0x85, body, s.faults);
    }
    default:
        return {};
    }
}

std::string QuakeWorldReply(const SimServerConfig& s, const std::string& req) {
    static const std::string kStatus("\xFF\xFF\xFF\xFFstatus", 10);
    if (req.compare(0, kStatus.size(), kStatus) != 0) return {};
    std::string r = s.faults.oddHeader ? std::string("\xFF\xFF\xFF\xFFx", 5) : std::string("\xFF\xFF\xFF\xFFn", 5);
    r += "\\hostname\\" + s.name + "\\map\\" + s.map + "\\maxclients\\" + std::to_string(s.maxPlayers);
    for (const auto& [key, value] : s.rules) r += "\\" + key + "\\" + value;
    r += "\n";
    std::size_t lastNameAt = std::string::npos;
    for (std::size_t i = 0; i < s.players.size(); ++i) {
        const SimPlayer& p = s.players[i];
        // Real servers separate every field by a blank, also before the
        // quoted name and skin; the bad-line fault leaves out the ping.
        r += std::to_string(p.number) + " " + std::to_string(p.frags) + " " + std::to_string(p.time / 60) + " ";
        if (!(s.faults.badPlayerLine && i == 0)) r += std::to_string(p.ping) + " ";
        r += "\"";
        lastNameAt = r.size();
        r += p.name + "\" \"" + p.skin + "\" " + std::to_string(p.top) + " " + std::to_string(p.bottom) + "\n";
    }
    if (s.faults.badPlayerLine && s.players.empty()) r += "0 0 0\n";
    if (s.faults.truncate) {
        // Cut inside the last field: the last player's name, else the last value.
        if (lastNameAt != std::string::npos) r.resize(lastNameAt + s.players.back().name.size() / 2);
        else r.resize(r.size() - 2);
    }
    if (r.size() > kMaxDatagram) r.resize(kMaxDatagram);
    return r;
}

struct Pending {
    Clock::time_point due;
    std::uint64_t order;
    std::size_t server;
    sockaddr_in to;
    std::string bytes;
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct Server {
    SimServerConfig config;
    int fd = -1;
    std::uint16_t port = 0;
    std::mt19937 rng;
};

void RaiseFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// Binds a UDP socket on 127.0.0.1; returns the descriptor or -1 with a reason.
int BindLoopback(std::uint16_t wanted, std::uint16_t& bound, std::string& error) {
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
        error = "bind 127.0.0.1:" + std::to_string(wanted) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}

} // namespace

const char* KindName(SimKind kind) {
    switch (kind) {
    case SimKind::Quake: return "quake";
    case SimKind::QuakeWorld: return "quakeworld";
    case SimKind::Hexen2: return "hexen2";
    case SimKind::Silent: return "silent";
    }
    return "silent";
}

bool ParseConfig(const std::string& json, std::vector<SimServerConfig>& out, std::string& error) {
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &perr);
    if (perr.error != QJsonParseError::NoError) {
        error = "bad JSON at offset " + std::to_string(perr.offset) + ": " + perr.errorString().toStdString();
        return false;
    }
    if (!doc.isObject() || !doc.object().value("servers").isArray()) {
        error = "the configuration must be an object with a \"servers\" array";
        return false;
    }
    std::vector<SimServerConfig> servers;
    const QJsonArray a = doc.object().value("servers").toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        SimServerConfig s;
        if (!ParseServer(a.at(i), s, error)) {
            error = "server " + std::to_string(i) + ": " + error;
            return false;
        }
        servers.push_back(std::move(s));
    }
    out = std::move(servers);
    return true;
}

std::vector<std::string> BuildReplies(const SimServerConfig& server, const std::string& request) {
    if (server.faults.closed) return {};
    std::string reply;
    switch (server.kind) {
    case SimKind::Quake:
    case SimKind::Hexen2: reply = NetQuakeReply(server, request); break;
    case SimKind::QuakeWorld: reply = QuakeWorldReply(server, request); break;
    case SimKind::Silent: break;
    }
    if (reply.empty()) return {};
    if (server.faults.duplicate) return {reply, reply};
    return {reply};
}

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

void Simulator::Impl::CloseAll() {
    for (Server& s : servers)
        if (s.fd >= 0) ::close(s.fd), s.fd = -1;
    for (int& fd : wake)
        if (fd >= 0) ::close(fd), fd = -1;
}

void Simulator::Impl::Run() {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owner; // fds[i] (i >= 1) belongs to servers[owner[i]]
    fds.push_back({wake[0], POLLIN, 0});
    owner.push_back(0);
    for (std::size_t i = 0; i < servers.size(); ++i)
        if (servers[i].fd >= 0) {
            fds.push_back({servers[i].fd, POLLIN, 0});
            owner.push_back(i);
        }
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    std::uint64_t order = 0;
    char buf[kMaxDatagram + 1];

    auto send = [&](const Pending& p) {
        ::sendto(servers[p.server].fd, p.bytes.data(), p.bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
    };

    while (!stopping.load()) {
        int timeout = -1;
        if (!queue.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(queue.top().due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) break;
        if (stopping.load()) break;
        if (n > 0) {
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                Server& s = servers[owner[i]];
                for (int reads = 0; reads < kMaxReadsPerPass; ++reads) {
                    sockaddr_in from{};
                    socklen_t fromLen = sizeof from;
                    const ssize_t got = ::recvfrom(s.fd, buf, kMaxDatagram, MSG_DONTWAIT,
                                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
                    if (got < 0) break; // EAGAIN, or a refusal of an earlier reply
                    const auto now = Clock::now();
                    std::string request(buf, static_cast<std::size_t>(got));
                    {
                        std::lock_guard lock(mutex);
                        if (requests.size() < kMaxRecorded)
                            requests.push_back(
                                {owner[i], request,
                                 std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()});
                    }
                    // Draw for every request, answered or not, so a given
                    // seed loses the same requests on every run.
                    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(s.rng);
                    if (draw < s.config.lossRate) continue;
                    for (std::string& reply : BuildReplies(s.config, request)) {
                        Pending p{now + std::chrono::milliseconds(s.config.delayMs), order++, owner[i], from,
                                  std::move(reply)};
                        if (s.config.delayMs == 0) send(p);
                        else if (queue.size() < kMaxQueued) queue.push(std::move(p));
                    }
                }
            }
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(wake[0], drain, sizeof drain) > 0) {
                }
            }
        }
        const auto now = Clock::now();
        while (!queue.empty() && queue.top().due <= now) {
            send(queue.top());
            queue.pop();
        }
    }
}

Simulator::Simulator() : m_impl(std::make_unique<Impl>()) {}

Simulator::~Simulator() { Stop(); }

bool Simulator::Start(const std::vector<SimServerConfig>& servers, std::string& error) {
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
        d.servers.push_back(std::move(s));
    }
    // A closed server keeps its port number but nothing listens on it, so
    // the host refuses every datagram sent there. Closed only now, so no
    // later server of this start is handed the same port.
    for (Server& s : d.servers)
        if (s.config.faults.closed) ::close(s.fd), s.fd = -1;
    d.start = Clock::now();
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop() {
    Impl& d = *m_impl;
    if (d.thread.joinable()) {
        d.stopping = true;
        const char one = 1;
        (void)!::write(d.wake[1], &one, 1);
        d.thread.join();
    }
    d.CloseAll();
}

std::vector<std::uint16_t> Simulator::Ports() const {
    std::vector<std::uint16_t> ports;
    for (const Server& s : m_impl->servers) ports.push_back(s.port);
    return ports;
}

std::vector<SimRequest> Simulator::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

} // namespace tarvik::sim
