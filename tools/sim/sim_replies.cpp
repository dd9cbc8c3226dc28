#include "sim_replies.h"

#include <algorithm>
#include <cstdint>

namespace tarvik::sim {

namespace {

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

// A status answer cut into datagrams of at most limit bytes, each with the
// header; whole lines where they fit, a longer line cut where the datagram
// is full.
std::vector<std::string> SplitStatus(const std::string& reply, std::size_t limit)
{
    const std::string header = reply.substr(0, std::min<std::size_t>(5, reply.size()));
    const std::size_t room = limit - header.size();
    std::vector<std::string> parts;
    std::string part;
    std::size_t at = header.size();
    while (at < reply.size()) {
        std::size_t lineEnd = reply.find('\n', at);
        lineEnd = lineEnd == std::string::npos ? reply.size() : lineEnd + 1;
        std::size_t take = lineEnd - at;
        if (part.size() + take > room) {
            if (!part.empty()) {
                parts.push_back(header + part);
                part.clear();
            }
            take = std::min(take, room);
        }
        part.append(reply, at, take);
        at += take;
    }
    if (!part.empty() || parts.empty())
        parts.push_back(header + part);
    return parts;
}

} // namespace

std::string QuakeWorldContinuation(int number)
{
    return "\xFF\xFF\xFF\xFFn" + std::to_string(number) + " 0 0 0 \"flood\" \"base\" 0 0\n";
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
    std::vector<std::string> datagrams{reply};
    if (server.kind == SimKind::QuakeWorld && server.datagramLimit > 0
        && reply.size() > static_cast<std::size_t>(server.datagramLimit))
        datagrams = SplitStatus(reply, static_cast<std::size_t>(server.datagramLimit));
    if (server.faults.duplicate) {
        const std::vector<std::string> once = datagrams;
        datagrams.insert(datagrams.end(), once.begin(), once.end());
    }
    return datagrams;
}

} // namespace tarvik::sim
