/*
 * Parses the queries and heartbeats a simulated master receives and builds the datagrams it sends
 * back, for both QuakeWorld and DarkPlaces. Heartbeat records senders in a MasterState: a
 * QuakeWorld server is learned at once, a DarkPlaces one only after it has echoed a challenge.
 * BuildMasterReplies takes the servers to list as text, packs each into six bytes and has
 * MasterDatagram wrap them in groups. It neither reads MasterState nor filters by game or
 * protocol, so the caller has to do that first.
 */
#include "sim_masters.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

namespace tarvik::sim {

namespace {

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
    // s_addr is already in network order, so its bytes are copied as they lie; the port is a host
    // number and is split by hand, high byte first.
    six.assign(reinterpret_cast<const char*>(&a.s_addr), 4);
    six.push_back(static_cast<char>((port >> 8) & 0xFF));
    six.push_back(static_cast<char>(port & 0xFF));
    return true;
}

bool QuakeWorldQuery(const std::string& request)
{
    return !request.empty() && request[0] == 'c' && (request.size() == 1 || request[1] == '\n' || request[1] == '\0');
}

// At most this many servers learned by one master.
constexpr std::size_t kMaxLearned = 10000;

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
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
        // The last value has no backslash after it, so npos is turned into the end of the string.
        // In "\protocol\3" keyEnd is 9, valueEnd is 11 and the value is "3".
        const std::size_t valueEnd = std::min(info.find('\\', keyEnd + 1), info.size());
        if (info.compare(at, keyEnd - at, key) == 0)
            return info.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        at = valueEnd;
    }
    return {};
}

// Keeps one entry per address and port: a repeat overwrites game and protocol in place, even when
// the list is full, while a new server is then dropped silently.
void Learn(MasterState& s, const sockaddr_in& from, const std::string& game, int protocol)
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

} // namespace

std::string SixBytes(std::uint32_t hostOrderAddress, std::uint16_t port)
{
    std::string six;
    for (int shift = 24; shift >= 0; shift -= 8)
        six.push_back(static_cast<char>((hostOrderAddress >> shift) & 0xFF));
    six.push_back(static_cast<char>(port >> 8));
    six.push_back(static_cast<char>(port & 0xFF));
    return six;
}

// False only when the prefix is missing, and then game and protocol keep their old values.
// Otherwise an empty game or protocol -1 means the query did not name one: "getservers Quake 3"
// gives "Quake" and 3, "getservers 3" gives "" and 3.
bool DarkPlacesQuery(const std::string& request, std::string& game, int& protocol)
{
    const std::string name = kOob + "getservers ";
    if (request.compare(0, name.size(), name) != 0)
        return false;
    std::vector<std::string> words;
    std::string word;
    // Runs one step past the end, with a blank made up there, so the last word is stored even
    // without a separator after it.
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
    // At most eight digits, so std::stoi can neither throw nor overflow an int.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && number.size() < 9)
        protocol = std::stoi(number);
    return true;
}

std::string MasterDatagram(SimKind kind, const std::vector<std::string>& entries, bool last)
{
    std::string d = kind == SimKind::QuakeWorldMaster ? kOob + "d\n" : kDpReply;
    for (const std::string& e : entries) {
        if (kind == SimKind::DarkPlacesMaster)
            d.push_back('\\');
        d += e;
    }
    // The length is given because the mark contains zero bytes, at which a plain C string would
    // stop.
    if (kind == SimKind::DarkPlacesMaster && last)
        d += std::string("\\EOT\0\0\0", 7);
    return d;
}

std::string AddressText(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

bool Heartbeat(MasterState& s, SimKind kind, std::mt19937& rng, const sockaddr_in& from, const std::string& request,
               std::string& reply)
{
    // The four 0xFF bytes are optional here; the rest is matched the same way with or without
    // them.
    std::string body = request.compare(0, 4, kOob) == 0 ? request.substr(4) : request;
    if (kind == SimKind::QuakeWorldMaster) {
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
            // With the table full, the heartbeat still counts as handled but gets no challenge.
            if (s.challenges.size() >= kMaxLearned)
                return true;
            s.challenges.emplace_back(from,
                                      "tk" + std::to_string(s.nextChallenge++) + "x" + std::to_string(rng() % 100000));
            it = s.challenges.end() - 1;
        }
        reply = kOob + "getinfo " + it->second;
        return true;
    }
    if (body.compare(0, 13, "infoResponse\n") == 0) {
        const std::string info = body.substr(13);
        auto it = std::find_if(s.challenges.begin(), s.challenges.end(),
                               [&](const auto& c) { return SameAddress(c.first, from); });
        // Learned only if the challenge sent to this very address and port comes back unchanged.
        // It is then erased, so it works once and the next heartbeat gets a new one.
        if (it != s.challenges.end() && InfoValue(info, "challenge") == it->second) {
            const std::string protocol = InfoValue(info, "protocol");
            const bool number = !protocol.empty() && protocol.size() < 9
                && protocol.find_first_not_of("0123456789") == std::string::npos;
            Learn(s, from, InfoValue(info, "gamename"), number ? std::stoi(protocol) : -1);
            s.challenges.erase(it);
        }
        // Also true for a wrong or unasked answer, so the caller does not go on to treat it as a
        // query.
        return true;
    }
    return false;
}

std::vector<std::string> BuildMasterReplies(const SimServerConfig& master, const std::string& request,
                                            const std::vector<std::string>& listed)
{
    if (master.faults.silent || master.faults.closed || !IsMaster(master.kind))
        return {};
    std::string game;
    int protocol = -1;
    // Game and protocol are parsed just to check that the request is a query; listed must already
    // be filtered by them.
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
    // At least one, or the loop below would never advance.
    const std::size_t per = static_cast<std::size_t>(std::max(1, master.perDatagram));
    std::vector<std::string> datagrams;
    if (master.faults.garbage)
        datagrams.push_back(kOob + "x\x01\x02 not a master reply");
    std::size_t at = 0;
    // Runs once even without entries, so an empty list is still answered with a header. Five
    // entries at two per datagram go out as 2, 2 and 1, and only the third is last.
    do {
        const std::size_t n = std::min(per, entries.size() - at);
        const bool last = at + n >= entries.size();
        // The end mark is withheld under the truncate fault, so that the cut below falls inside an
        // entry and not in the mark.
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

} // namespace tarvik::sim
