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
#include <cstdlib>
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

bool Latin1(const QJsonValue& v, const char* key, std::string& out, std::string& error)
{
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

bool Integer(const QJsonValue& v, const char* key, long long lo, long long hi, long long& out, std::string& error)
{
    const double d = v.toDouble(0.5);
    if (!v.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < lo || d > hi) {
        error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to "
            + std::to_string(hi);
        return false;
    }
    out = static_cast<long long>(d);
    return true;
}

template <typename T>
bool IntField(const QJsonObject& o, const char* key, long long lo, long long hi, T& field, std::string& error)
{
    if (!o.contains(key))
        return true;
    long long v = 0;
    if (!Integer(o.value(key), key, lo, hi, v, error))
        return false;
    field = static_cast<T>(v);
    return true;
}

bool TextField(const QJsonObject& o, const char* key, std::string& field, std::string& error)
{
    return !o.contains(key) || Latin1(o.value(key), key, field, error);
}

bool BoolField(const QJsonObject& o, const char* key, bool& field, std::string& error)
{
    if (!o.contains(key))
        return true;
    if (!o.value(key).isBool()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    field = o.value(key).toBool();
    return true;
}

bool OnlyKeys(const QJsonObject& o, std::initializer_list<const char*> known, const char* what, std::string& error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const bool ok =
            std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == QLatin1String(k); });
        if (!ok) {
            error = std::string("unknown key \"") + it.key().toStdString() + "\" in " + what;
            return false;
        }
    }
    return true;
}

constexpr int kIntMax = 2147483647;
constexpr int kIntMin = -2147483647 - 1;

bool ParsePlayer(const QJsonValue& v, std::size_t index, SimPlayer& p, std::string& error)
{
    if (!v.isObject()) {
        error = "a player must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(
            o,
            {"number", "name", "top", "bottom", "frags", "time", "ping", "skin", "address", "joinAfter", "leaveAfter"},
            "a player", error))
        return false;
    p.number = static_cast<int>(index);
    return IntField(o, "number", kIntMin, kIntMax, p.number, error) && TextField(o, "name", p.name, error)
        && IntField(o, "top", 0, 15, p.top, error) && IntField(o, "bottom", 0, 15, p.bottom, error)
        && IntField(o, "frags", kIntMin, kIntMax, p.frags, error) && IntField(o, "time", 0, kIntMax, p.time, error)
        && IntField(o, "ping", 0, kIntMax, p.ping, error) && TextField(o, "skin", p.skin, error)
        && TextField(o, "address", p.address, error) && IntField(o, "joinAfter", 0, kIntMax, p.joinAfter, error)
        && IntField(o, "leaveAfter", 0, kIntMax, p.leaveAfter, error);
}

bool ParseServer(const QJsonValue& v, SimServerConfig& s, std::string& error)
{
    if (!v.isObject()) {
        error = "a server must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(o,
                  {"kind", "port", "name", "map", "maxPlayers", "playerCount", "address", "players", "rules", "delayMs",
                   "lossRate", "seed", "faults", "list", "listOwn", "perDatagram"},
                  "a server", error))
        return false;
    std::string kind = "quake";
    if (!TextField(o, "kind", kind, error))
        return false;
    if (kind == "quake")
        s.kind = SimKind::Quake;
    else if (kind == "quakeworld")
        s.kind = SimKind::QuakeWorld;
    else if (kind == "hexen2")
        s.kind = SimKind::Hexen2;
    else if (kind == "silent")
        s.kind = SimKind::Silent;
    else if (kind == "qwmaster")
        s.kind = SimKind::QuakeWorldMaster;
    else if (kind == "dpmaster")
        s.kind = SimKind::DarkPlacesMaster;
    else {
        error = "unknown kind \"" + kind + "\" (quake, quakeworld, hexen2, silent, qwmaster or dpmaster)";
        return false;
    }
    if (!BoolField(o, "listOwn", s.listOwn, error) || !IntField(o, "perDatagram", 1, 5000, s.perDatagram, error))
        return false;
    if (o.contains("list")) {
        if (!o.value("list").isArray()) {
            error = "\"list\" must be an array of \"a.b.c.d:port\" texts";
            return false;
        }
        for (const QJsonValue& v : o.value("list").toArray()) {
            std::string entry;
            in_addr a{};
            if (!Latin1(v, "list", entry, error))
                return false;
            const auto colon = entry.rfind(':');
            const std::string port = colon == std::string::npos ? "" : entry.substr(colon + 1);
            if (colon == std::string::npos || ::inet_pton(AF_INET, entry.substr(0, colon).c_str(), &a) != 1
                || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos
                || std::stol(port) > 65535) {
                error = "\"list\" entry \"" + entry + "\" is not a.b.c.d:port";
                return false;
            }
            s.list.push_back(std::move(entry));
        }
    }
    if (!IntField(o, "port", 0, 65535, s.port, error) || !TextField(o, "name", s.name, error)
        || !TextField(o, "map", s.map, error) || !IntField(o, "maxPlayers", 0, 255, s.maxPlayers, error)
        || !IntField(o, "playerCount", -1, 255, s.playerCount, error) || !TextField(o, "address", s.address, error)
        || !IntField(o, "delayMs", 0, 600000, s.delayMs, error) || !IntField(o, "seed", 0, 4294967295LL, s.seed, error))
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
            if (!ParsePlayer(a.at(i), static_cast<std::size_t>(i), p, error))
                return false;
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
            if (!Latin1(pair.at(0), "rule name", name, error) || !Latin1(pair.at(1), "rule value", value, error))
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
        if (!OnlyKeys(f,
                      {"closed", "wrongLength", "truncate", "duplicate", "oddHeader", "badPlayerLine", "garbage",
                       "silent", "endless", "otherSource"},
                      "\"faults\"", error))
            return false;
        if (!BoolField(f, "closed", s.faults.closed, error) || !BoolField(f, "wrongLength", s.faults.wrongLength, error)
            || !BoolField(f, "truncate", s.faults.truncate, error)
            || !BoolField(f, "duplicate", s.faults.duplicate, error)
            || !BoolField(f, "oddHeader", s.faults.oddHeader, error)
            || !BoolField(f, "badPlayerLine", s.faults.badPlayerLine, error)
            || !BoolField(f, "garbage", s.faults.garbage, error) || !BoolField(f, "silent", s.faults.silent, error)
            || !BoolField(f, "endless", s.faults.endless, error)
            || !BoolField(f, "otherSource", s.faults.otherSource, error))
            return false;
    }
    return true;
}

// ---- replies -------------------------------------------------------------

void PutLong(std::string& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    // A zero byte inside a text would end it early on the wire; cut there so
    // the packet stays well formed.
    out.append(text.c_str());
    out.push_back('\0');
}

// A NetQuake control packet. The truncate fault cuts the last two bytes
// (inside the last field) and keeps the length field in step, so only the
// reader's own bounds checks can catch it; wrongLength makes the length
// field one too big.
std::string ControlPacket(unsigned char opcode, const std::string& body, const SimFaults& faults)
{
    std::string p;
    p.push_back(static_cast<char>(0x80));
    p.push_back('\0');
    p.append(2, '\0');
    p.push_back(static_cast<char>(opcode));
    p += body;
    if (p.size() > kMaxDatagram)
        p.resize(kMaxDatagram);
    if (faults.truncate && p.size() > 5)
        p.resize(p.size() - std::min<std::size_t>(2, p.size() - 5));
    const std::size_t length = p.size() + (faults.wrongLength ? 1 : 0);
    p[2] = static_cast<char>((length >> 8) & 0xFF);
    p[3] = static_cast<char>(length & 0xFF);
    return p;
}

std::string NetQuakeReply(const SimServerConfig& s, const std::string& req)
{
    if (req.size() < 5 || static_cast<unsigned char>(req[0]) != 0x80 || req[1] != '\0')
        return {};
    const std::size_t length = (static_cast<unsigned char>(req[2]) << 8) | static_cast<unsigned char>(req[3]);
    if (length != req.size())
        return {};
    const unsigned char opcode = static_cast<unsigned char>(req[4]);
    // The text of a request runs to its zero byte, or to the end when the
    // sender left it out.
    const std::string text =
        req.substr(5, req.find('\0', 5) == std::string::npos ? std::string::npos : req.find('\0', 5) - 5);
    switch (opcode) {
    case 0x02: { // server info
        const char* game = s.kind == SimKind::Hexen2 ? "HEXENII" : "QUAKE";
        if (text != game)
            return {};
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
        if (req.size() < 6)
            return {};
        const std::size_t n = static_cast<unsigned char>(req[5]);
        if (n >= s.players.size())
            return {};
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
            auto it = std::find_if(s.rules.begin(), s.rules.end(), [&](const auto& r) { return r.first == text; });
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
    default: return {};
    }
}

std::string QuakeWorldReply(const SimServerConfig& s, const std::string& req)
{
    static const std::string kStatus("\xFF\xFF\xFF\xFFstatus", 10);
    if (req.compare(0, kStatus.size(), kStatus) != 0)
        return {};
    std::string r = s.faults.oddHeader ? std::string("\xFF\xFF\xFF\xFFx", 5) : std::string("\xFF\xFF\xFF\xFFn", 5);
    r += "\\hostname\\" + s.name + "\\map\\" + s.map + "\\maxclients\\" + std::to_string(s.maxPlayers);
    for (const auto& [key, value] : s.rules)
        r += "\\" + key + "\\" + value;
    r += "\n";
    std::size_t lastNameAt = std::string::npos;
    for (std::size_t i = 0; i < s.players.size(); ++i) {
        const SimPlayer& p = s.players[i];
        // Real servers separate every field by a blank, also before the
        // quoted name and skin; the bad-line fault leaves out the ping.
        r += std::to_string(p.number) + " " + std::to_string(p.frags) + " " + std::to_string(p.time / 60) + " ";
        if (!(s.faults.badPlayerLine && i == 0))
            r += std::to_string(p.ping) + " ";
        r += "\"";
        lastNameAt = r.size();
        r += p.name + "\" \"" + p.skin + "\" " + std::to_string(p.top) + " " + std::to_string(p.bottom) + "\n";
    }
    if (s.faults.badPlayerLine && s.players.empty())
        r += "0 0 0\n";
    if (s.faults.truncate) {
        // Cut inside the last field: the last player's name, else the last value.
        if (lastNameAt != std::string::npos)
            r.resize(lastNameAt + s.players.back().name.size() / 2);
        else
            r.resize(r.size() - 2);
    }
    if (r.size() > kMaxDatagram)
        r.resize(kMaxDatagram);
    return r;
}

// ---- masters ---------------------------------------------------------------

const std::string kOob("\xFF\xFF\xFF\xFF", 4);
const std::string kDpReply = kOob + "getserversResponse";

bool ParseEntry(const std::string& text, std::string& six)
{
    const auto colon = text.rfind(':');
    in_addr a{};
    if (colon == std::string::npos || ::inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1)
        return false;
    const long port = std::strtol(text.c_str() + colon + 1, nullptr, 10);
    if (port < 0 || port > 65535)
        return false;
    six.assign(reinterpret_cast<const char*>(&a.s_addr), 4);
    six.push_back(static_cast<char>((port >> 8) & 0xFF));
    six.push_back(static_cast<char>(port & 0xFF));
    return true;
}

std::string SixBytes(std::uint32_t hostOrderAddress, std::uint16_t port)
{
    std::string six;
    for (int shift = 24; shift >= 0; shift -= 8)
        six.push_back(static_cast<char>((hostOrderAddress >> shift) & 0xFF));
    six.push_back(static_cast<char>(port >> 8));
    six.push_back(static_cast<char>(port & 0xFF));
    return six;
}

// The words of a DarkPlaces query: "getservers", game (may be absent), protocol.
bool DarkPlacesQuery(const std::string& request, std::string& game, int& protocol)
{
    const std::string name = kOob + "getservers ";
    if (request.compare(0, name.size(), name) != 0)
        return false;
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = name.size(); i <= request.size(); ++i) {
        const char c = i < request.size() ? request[i] : ' ';
        if (c == ' ' || c == '\n' || c == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    game.clear();
    protocol = -1;
    if (words.empty())
        return true;
    const bool firstIsNumber = words[0].find_first_not_of("0123456789") == std::string::npos;
    if (!firstIsNumber)
        game = words[0];
    const std::string& number = firstIsNumber ? words[0] : (words.size() > 1 ? words[1] : std::string());
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && number.size() < 9)
        protocol = std::stoi(number);
    return true;
}

bool QuakeWorldQuery(const std::string& request)
{
    return !request.empty() && request[0] == 'c' && (request.size() == 1 || request[1] == '\n' || request[1] == '\0');
}

// One reply datagram of a master with the given 6-byte entries.
std::string MasterDatagram(SimKind kind, const std::vector<std::string>& entries, bool last)
{
    std::string d = kind == SimKind::QuakeWorldMaster ? kOob + "d\n" : kDpReply;
    for (const std::string& e : entries) {
        if (kind == SimKind::DarkPlacesMaster)
            d.push_back('\\');
        d += e;
    }
    if (kind == SimKind::DarkPlacesMaster && last)
        d += std::string("\\EOT\0\0\0", 7);
    return d;
}

struct Pending {
    Clock::time_point due;
    std::uint64_t order;
    std::size_t server;
    sockaddr_in to;
    std::string bytes;
    std::uint32_t streamLeft = 0; // endless master: datagrams still to come
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct LearnedServer {
    sockaddr_in address{};
    std::string game; // DarkPlaces: from the info string
    int protocol = -1; // DarkPlaces: from the info string
};

// At most this many servers learned by one master.
constexpr std::size_t kMaxLearned = 10000;

struct Server {
    SimServerConfig config;
    int fd = -1;
    int replyFd = -1; // otherSource fault: replies leave from here
    std::uint16_t port = 0;
    std::mt19937 rng;
    std::vector<LearnedServer> learned;
    std::vector<std::pair<sockaddr_in, std::string>> challenges; // DarkPlaces: sent, not yet answered
    std::uint32_t nextChallenge = 1;
    std::uint32_t nextEndless = 0; // endless fault: next made-up address
    int answers = 0; // datagrams sent back so far (players that come and go)
};

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

std::string AddressText(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

// The value of key in a "\key\value\..." info string, or "" when absent.
std::string InfoValue(const std::string& info, const std::string& key)
{
    std::size_t at = 0;
    while (at < info.size()) {
        if (info[at] == '\\')
            ++at;
        const std::size_t keyEnd = info.find('\\', at);
        if (keyEnd == std::string::npos)
            return {};
        const std::size_t valueEnd = std::min(info.find('\\', keyEnd + 1), info.size());
        if (info.compare(at, keyEnd - at, key) == 0)
            return info.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        at = valueEnd;
    }
    return {};
}

void Learn(Server& s, const sockaddr_in& from, const std::string& game, int protocol)
{
    for (LearnedServer& l : s.learned)
        if (SameAddress(l.address, from)) {
            l.game = game;
            l.protocol = protocol;
            return;
        }
    if (s.learned.size() < kMaxLearned)
        s.learned.push_back({from, game, protocol});
}

// A heartbeat or info reply sent to a master: learns from it, and returns
// the datagram to send back (a DarkPlaces challenge), if any. true when the
// request was one of these.
bool Heartbeat(Server& s, const sockaddr_in& from, const std::string& request, std::string& reply)
{
    std::string body = request.compare(0, 4, kOob) == 0 ? request.substr(4) : request;
    if (s.config.kind == SimKind::QuakeWorldMaster) {
        if (body.size() >= 2 && body[0] == 'a' && body[1] == '\n') {
            Learn(s, from, "", -1);
            return true;
        }
        if (body.size() >= 2 && body[0] == 'C' && body[1] == '\n') {
            std::erase_if(s.learned, [&](const LearnedServer& l) { return SameAddress(l.address, from); });
            return true;
        }
        return false;
    }
    if (body.compare(0, 10, "heartbeat ") == 0) {
        // A server may send several heartbeats at once (one per master
        // setting that names us) and answer only one challenge: repeat the
        // one still waiting for its answer.
        auto it = std::find_if(s.challenges.begin(), s.challenges.end(),
                               [&](const auto& c) { return SameAddress(c.first, from); });
        if (it == s.challenges.end()) {
            if (s.challenges.size() >= kMaxLearned)
                return true;
            s.challenges.emplace_back(
                from, "tk" + std::to_string(s.nextChallenge++) + "x" + std::to_string(s.rng() % 100000));
            it = s.challenges.end() - 1;
        }
        reply = kOob + "getinfo " + it->second;
        return true;
    }
    if (body.compare(0, 13, "infoResponse\n") == 0) {
        const std::string info = body.substr(13);
        auto it = std::find_if(s.challenges.begin(), s.challenges.end(),
                               [&](const auto& c) { return SameAddress(c.first, from); });
        if (it != s.challenges.end() && InfoValue(info, "challenge") == it->second) {
            const std::string protocol = InfoValue(info, "protocol");
            const bool number = !protocol.empty() && protocol.size() < 9
                && protocol.find_first_not_of("0123456789") == std::string::npos;
            Learn(s, from, InfoValue(info, "gamename"), number ? std::stoi(protocol) : -1);
            s.challenges.erase(it);
        }
        return true;
    }
    return false;
}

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

std::vector<std::string> BuildMasterReplies(const SimServerConfig& master, const std::string& request,
                                            const std::vector<std::string>& listed)
{
    if (master.faults.silent || master.faults.closed || !IsMaster(master.kind))
        return {};
    std::string game;
    int protocol = -1;
    if (master.kind == SimKind::QuakeWorldMaster ? !QuakeWorldQuery(request)
                                                 : !DarkPlacesQuery(request, game, protocol))
        return {};
    std::vector<std::string> entries;
    for (const std::string& text : listed) {
        std::string six;
        if (ParseEntry(text, six))
            entries.push_back(std::move(six));
    }
    if (master.faults.garbage) {
        // Unusable entries among the good ones: port 0, address 0.0.0.0.
        const std::vector<std::string> bad = {SixBytes(0x0A000063, 0), SixBytes(0, 27500)};
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(1, entries.size())),
                       bad.begin(), bad.end());
    }
    const std::size_t per = static_cast<std::size_t>(std::max(1, master.perDatagram));
    std::vector<std::string> datagrams;
    if (master.faults.garbage)
        datagrams.push_back(kOob + "x\x01\x02 not a master reply");
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(per, entries.size() - at);
        const bool last = at + n >= entries.size();
        datagrams.push_back(MasterDatagram(
            master.kind,
            {entries.begin() + static_cast<std::ptrdiff_t>(at), entries.begin() + static_cast<std::ptrdiff_t>(at + n)},
            last && !master.faults.truncate));
        at += n;
    } while (at < entries.size());
    // Cut inside the last entry (nothing to cut in a reply without entries).
    const std::size_t header = master.kind == SimKind::QuakeWorldMaster ? 6 : kDpReply.size();
    if (master.faults.truncate && datagrams.back().size() > header + 3)
        datagrams.back().resize(datagrams.back().size() - 3);
    if (master.faults.duplicate) {
        std::vector<std::string> twice;
        for (const std::string& d : datagrams)
            twice.insert(twice.end(), {d, d});
        datagrams = std::move(twice);
    }
    return datagrams;
}

const char* KindName(SimKind kind)
{
    switch (kind) {
    case SimKind::Quake: return "quake";
    case SimKind::QuakeWorld: return "quakeworld";
    case SimKind::Hexen2: return "hexen2";
    case SimKind::Silent: return "silent";
    case SimKind::QuakeWorldMaster: return "qwmaster";
    case SimKind::DarkPlacesMaster: return "dpmaster";
    }
    return "silent";
}

bool ParseConfig(const std::string& json, std::vector<SimServerConfig>& out, std::string& error)
{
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

std::vector<SimPlayer> PlayersAt(const std::vector<SimPlayer>& players, int answers)
{
    std::vector<SimPlayer> shown;
    for (const SimPlayer& p : players)
        if (answers >= p.joinAfter && (p.leaveAfter == 0 || answers < p.leaveAfter))
            shown.push_back(p);
    return shown;
}

std::vector<std::string> BuildReplies(const SimServerConfig& server, const std::string& request)
{
    if (server.faults.closed)
        return {};
    std::string reply;
    switch (server.kind) {
    case SimKind::Quake:
    case SimKind::Hexen2: reply = NetQuakeReply(server, request); break;
    case SimKind::QuakeWorld: reply = QuakeWorldReply(server, request); break;
    case SimKind::Silent:
    case SimKind::QuakeWorldMaster:
    case SimKind::DarkPlacesMaster: break;
    }
    if (reply.empty())
        return {};
    if (server.faults.duplicate)
        return {reply, reply};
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
        const Server& s = servers[p.server];
        ::sendto(s.replyFd >= 0 ? s.replyFd : s.fd, p.bytes.data(), p.bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
    };
    // The next datagram of an endless stream: new made-up servers, no end mark.
    auto endlessDatagram = [&](Server& s) {
        std::vector<std::string> entries;
        for (int i = 0; i < std::max(1, s.config.perDatagram); ++i)
            entries.push_back(SixBytes(0x7F000000u + (++s.nextEndless & 0xFFFFFF), 27500));
        return MasterDatagram(s.config.kind, entries, false);
    };
    // What a master lists: its own simulator's servers, its list, what it learned.
    auto listed = [&](const Server& m, const std::string& request) {
        std::vector<std::string> out;
        if (m.config.listOwn)
            for (const Server& other : servers)
                if (!IsMaster(other.config.kind))
                    out.push_back("127.0.0.1:" + std::to_string(other.port));
        out.insert(out.end(), m.config.list.begin(), m.config.list.end());
        std::string game;
        int protocol = -1;
        const bool dp = m.config.kind == SimKind::DarkPlacesMaster && DarkPlacesQuery(request, game, protocol);
        for (const LearnedServer& l : m.learned) {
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
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(queue.top().due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (stopping.load())
            break;
        if (n > 0) {
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                Server& s = servers[owner[i]];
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
                        if (requests.size() < kMaxRecorded)
                            requests.push_back(
                                {owner[i], request,
                                 std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()});
                    }
                    // Draw for every request, answered or not, so a given
                    // seed loses the same requests on every run.
                    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(s.rng);
                    if (draw < s.config.lossRate)
                        continue;
                    std::vector<std::string> replies;
                    if (IsMaster(s.config.kind)) {
                        std::lock_guard lock(mutex); // Learned() reads what heartbeats change
                        std::string back;
                        if (Heartbeat(s, from, request, back)) {
                            if (!back.empty())
                                replies.push_back(std::move(back));
                        } else if (s.config.faults.endless && !s.config.faults.silent
                                   && !BuildMasterReplies(s.config, request, {}).empty()) {
                            Pending p{now + std::chrono::milliseconds(s.config.delayMs),
                                      order++,
                                      owner[i],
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
                        SimServerConfig now = s.config;
                        now.players = PlayersAt(s.config.players, s.answers);
                        replies = BuildReplies(now, request);
                        s.answers += int(replies.size());
                    } else {
                        replies = BuildReplies(s.config, request);
                    }
                    for (std::string& reply : replies) {
                        Pending p{now + std::chrono::milliseconds(s.config.delayMs), order++, owner[i], from,
                                  std::move(reply)};
                        if (s.config.delayMs == 0)
                            send(p);
                        else if (queue.size() < kMaxQueued)
                            queue.push(std::move(p));
                    }
                }
            }
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(wake[0], drain, sizeof drain) > 0) { }
            }
        }
        const auto now = Clock::now();
        while (!queue.empty() && queue.top().due <= now) {
            Pending p = queue.top();
            queue.pop();
            send(p);
            if (p.streamLeft > 0) {
                p.bytes = endlessDatagram(servers[p.server]);
                p.due = now + std::chrono::milliseconds(1);
                p.order = order++;
                --p.streamLeft;
                queue.push(std::move(p));
            }
        }
    }
}

Simulator::Simulator() : m_impl(std::make_unique<Impl>())
{ }

Simulator::~Simulator()
{
    Stop();
}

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
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop()
{
    Impl& d = *m_impl;
    if (d.thread.joinable()) {
        d.stopping = true;
        const char one = 1;
        (void)!::write(d.wake[1], &one, 1);
        d.thread.join();
    }
    d.CloseAll();
}

std::vector<std::uint16_t> Simulator::Ports() const
{
    std::vector<std::uint16_t> ports;
    for (const Server& s : m_impl->servers)
        ports.push_back(s.port);
    return ports;
}

std::vector<SimRequest> Simulator::Requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<std::string> Simulator::Learned(std::size_t server) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> out;
    if (server < m_impl->servers.size())
        for (const LearnedServer& l : m_impl->servers[server].learned)
            out.push_back(AddressText(l.address));
    return out;
}

} // namespace tarvik::sim
