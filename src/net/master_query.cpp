/*
 * Asks several master servers for their lists over UDP at the same time and merges the answers
 * into one list without duplicates. QueryMasters looks up the names in parallel, sends each master
 * its request and then runs one wait loop in which each master ends by its own clock, an error or
 * its replies. The parsers turn a datagram into entries without touching sockets, and the entries
 * then go into both the master's own set and the union. Only the lookups use other threads, and
 * they are joined before the first request goes out, so the loop's state needs no lock.
 */
#include "net/master_query.h"

#include "platform/name_lookup.h"
#include "platform/socket_error.h"
#include "platform/udp_socket.h"
#include "query/address_lookup.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace tarvik {

namespace {

using Clock = std::chrono::steady_clock;

// Compare only 4 bytes of it, as the array also holds a terminating zero. It contains no other
// zero, so it can be used to start a std::string.
constexpr char kHeader[] = "\xFF\xFF\xFF\xFF";
constexpr std::size_t kEntrySize = 6;
// A master that answered and then stays quiet this long has said all.
constexpr int kQuietMs = 300;
// Largest datagram read; longer ones are cut (and read as far as they go).
constexpr std::size_t kReceiveSize = 65536;

// Packs address and port into 48 bits, so different entries get different keys. The address is in
// network order, so keys are good for equality but not for sorting by address.
std::uint64_t Key(const MasterEntry& e)
{
    return (std::uint64_t(e.address) << 16) | e.port;
}

// The caller must make sure that 6 bytes are readable. memcpy is used because p may have any
// alignment. Port bytes 0x69 0x78 give 105 * 256 + 120 = 27000.
MasterEntry ReadEntry(const unsigned char* p)
{
    MasterEntry e;
    std::memcpy(&e.address, p, 4); // stays in network order
    e.port = std::uint16_t((p[4] << 8) | p[5]);
    return e;
}

// Adds a read entry to out unless it is unusable or out is full.
void Take(const MasterEntry& e, std::vector<MasterEntry>& out, std::size_t maxEntries, MasterReplyParse& r)
{
    // Tested before the size limit, so unusable entries are still counted when out is full. A
    // usable entry that finds out full is counted nowhere.
    if (e.port == 0 || e.address == 0) {
        ++r.skipped;
        return;
    }
    if (out.size() >= maxEntries)
        return;
    out.push_back(e);
    ++r.added;
}

} // namespace

std::string EntryAddressText(const MasterEntry& entry)
{
    // Network order puts the first number of the address first in memory, so reading byte by byte
    // works on any machine.
    const auto* b = reinterpret_cast<const unsigned char*>(&entry.address);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

std::string EntryText(const MasterEntry& entry)
{
    return EntryAddressText(entry) + ":" + std::to_string(entry.port);
}

MasterReplyParse ParseQuakeWorldMasterReply(const char* data, std::size_t length, std::vector<MasterEntry>& out,
                                            std::size_t maxEntries)
{
    MasterReplyParse r;
    // FF FF FF FF 'd' and one byte (a line feed on every master seen).
    if (!data || length < 6 || std::memcmp(data, kHeader, 4) != 0 || data[4] != 'd')
        return r;
    r.valid = true;
    const auto* p = reinterpret_cast<const unsigned char*>(data) + 6;
    std::size_t left = length - 6;
    // A datagram of 20 bytes leaves 14 after the header: two entries are read and the 2 bytes left
    // over set malformed.
    for (; left >= kEntrySize; left -= kEntrySize, p += kEntrySize)
        Take(ReadEntry(p), out, maxEntries, r);
    r.malformed = left != 0;
    return r;
}

MasterReplyParse ParseDarkPlacesMasterReply(const char* data, std::size_t length, std::vector<MasterEntry>& out,
                                            std::size_t maxEntries)
{
    // The last \xFF ends at the "g", which is no hex digit; a name starting with a to f would be
    // swallowed by the escape.
    static const char kName[] = "\xFF\xFF\xFF\xFFgetserversResponse";
    constexpr std::size_t kNameLength = sizeof kName - 1;
    MasterReplyParse r;
    if (!data || length < kNameLength || std::memcmp(data, kName, kNameLength) != 0)
        return r;
    r.valid = true;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t at = kNameLength;
    // Running out of bytes right after an entry is a normal end: the list may go on in another
    // datagram.
    while (at < length) {
        if (p[at] != '\\') {
            r.malformed = true;
            break;
        }
        // Past the backslash, at may equal length; the checks below then find 0 bytes left and set
        // malformed.
        ++at;
        // The end mark: "EOT" and three zero bytes (some masters send fewer
        // zero bytes at the very end of the datagram).
        if (length - at >= 3 && std::memcmp(p + at, "EOT", 3) == 0
            && std::all_of(p + at + 3, p + std::min(length, at + kEntrySize), [](unsigned char c) { return c == 0; })) {
            r.endMark = true;
            break;
        }
        if (length - at < kEntrySize) {
            r.malformed = true;
            break;
        }
        Take(ReadEntry(p + at), out, maxEntries, r);
        at += kEntrySize;
    }
    return r;
}

std::string QuakeWorldMasterRequest()
{
    return "c\n";
}

std::string DarkPlacesMasterRequest(const std::string& game, int protocol)
{
    return std::string(kHeader) + "getservers " + game + " " + std::to_string(protocol) + " empty full";
}

// Duplicates are turned away before the limit is tested, so m_full is set only when a new server
// is dropped. With a limit of 2, two servers and a repeat of one leave Full() false; a third
// server makes it true.
bool MasterServerUnion::Add(const MasterEntry& entry, std::size_t master)
{
    if (m_seen.count(Key(entry)))
        return false;
    if (m_servers.size() >= m_limit) {
        m_full = true;
        return false;
    }
    m_seen.insert(Key(entry));
    m_servers.push_back({entry, master});
    return true;
}

bool MasterQueryResult::AnyAnswered() const
{
    return std::any_of(masters.begin(), masters.end(), [](const MasterReport& m) { return m.answered; });
}

std::string MasterQueryResult::SilentMastersText() const
{
    std::string text;
    for (const auto& m : masters)
        if (!m.answered)
            text += (text.empty() ? "" : ", ") + m.master + " (" + m.error + ")";
    return text;
}

// host and port are written even when the result is false, so callers must not use them then.
bool SplitMasterAddress(const std::string& text, MasterKind kind, std::string& host, std::uint16_t& port)
{
    port = kind == MasterKind::QuakeWorld ? kQuakeWorldMasterPort : kDarkPlacesMasterPort;
    const auto colon = text.rfind(':');
    // Without a colon, colon is npos and substr takes the whole text.
    host = text.substr(0, colon);
    if (host.empty())
        return false;
    if (colon == std::string::npos)
        return true;
    const std::string digits = text.substr(colon + 1);
    // At most 5 digits keeps stol from overflowing; 99999 gets through here and fails the range
    // check. "host:" with nothing after the colon is refused.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return false;
    const long n = std::stol(digits);
    if (n < 1 || n > 65535)
        return false;
    port = std::uint16_t(n);
    return true;
}

std::vector<std::string> SplitMasterList(const std::string& text)
{
    std::vector<std::string> list;
    std::string item;
    // The added blank pushes out the last item. Runs of separators yield no empty items.
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\n' || c == '\r') {
            if (!item.empty())
                list.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    return list;
}

namespace {

// Working state of one master, at the same index as its name and its report.
struct MasterState {
    UdpSocket socket;
    bool done = false;
    bool resent = false;
    // Counts malformed datagrams as well, so a master that sends only garbage also reaches the
    // limit.
    std::size_t datagrams = 0;
    // Time of the last well-formed reply; it means something only once the report says answered.
    Clock::time_point lastAt;
    // Kept apart from the union, so a master's count includes servers that another master listed
    // first.
    std::unordered_set<std::uint64_t> listed;
    bool sawGarbage = false;
};

// Host lookups side by side: names can take a while each.
std::vector<std::pair<bool, std::uint32_t>> ResolveMasters(const std::vector<std::string>& hosts,
                                                           std::vector<int>& errors)
{
    std::vector<std::future<std::pair<bool, std::uint32_t>>> lookups;
    // Sized before the first task starts. Each task writes only its own element, so no lock is
    // needed, but the vector must not be resized while they run.
    errors.assign(hosts.size(), 0);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        lookups.push_back(std::async(std::launch::async, [&hosts, &errors, i]() -> std::pair<bool, std::uint32_t> {
            // QueryMasters empties the host of an address it could not split; its error text is
            // already set.
            if (hosts[i].empty())
                return {false, 0};
            in_addr a{};
            // A numeric address needs no name lookup.
            if (IsDottedAddress(hosts[i]) && ::inet_pton(AF_INET, hosts[i].c_str(), &a) == 1)
                return {true, a.s_addr};
            std::vector<std::uint32_t> addresses;
            std::string canonical;
            int error = 0;
            if (!LookupAddresses(hosts[i], 1, addresses, canonical, error) || addresses.empty()) {
                errors[i] = error;
                return {false, 0};
            }
            return {true, addresses.front()};
        }));
    }
    std::vector<std::pair<bool, std::uint32_t>> out;
    // Collected in the order of hosts, so the indexes match. The whole wait is about as long as
    // the slowest lookup.
    for (auto& f : lookups)
        out.push_back(f.get());
    return out;
}

} // namespace

MasterQueryResult QueryMasters(const std::vector<std::string>& masters, const MasterQueryOptions& options)
{
    MasterQueryResult result;
    const std::size_t count = masters.size();
    // All the vectors here share the index i of masters and keep their size from now on.
    result.masters.resize(count);
    std::vector<std::string> hosts(count);
    std::vector<std::uint16_t> ports(count);
    std::vector<MasterState> states(count);
    for (std::size_t i = 0; i < count; ++i) {
        result.masters[i].master = masters[i];
        if (!SplitMasterAddress(masters[i], options.kind, hosts[i], ports[i])) {
            result.masters[i].error = "not a host:port";
            hosts[i].clear();
        }
    }
    std::vector<int> lookupErrors;
    const auto addresses = ResolveMasters(hosts, lookupErrors);

    const std::string request = options.kind == MasterKind::QuakeWorld
        ? QuakeWorldMasterRequest()
        : DarkPlacesMasterRequest(options.game, options.protocol);
    const int timeoutMs = std::max(1, options.timeoutMs);
    ReadinessWait wait;
    for (std::size_t i = 0; i < count; ++i) {
        MasterState& s = states[i];
        MasterReport& report = result.masters[i];
        if (!addresses[i].first) {
            // Keeps the "not a host:port" text set above.
            if (report.error.empty())
                report.error = LookupErrorText(lookupErrors[i]);
            s.done = true;
            continue;
        }
        // Open and Send report through these; step is still null when it was Send that failed.
        const char* step = nullptr;
        int sysError = 0;
        if (!s.socket.Open(addresses[i].second, ports[i], step, sysError)
            || s.socket.Send(request.data(), request.size(), sysError) != WSA_OK) {
            report.error = std::string(step ? step : "send") + ": " + SystemErrorText(sysError);
            s.done = true;
            s.socket.Close();
            continue;
        }
        // Wait hands this index back in ready, which leads straight to the master's state and
        // report.
        wait.Add(s.socket.Descriptor(), i);
    }

    // The clock starts after lookups and sends, so a slow name does not eat into the time for
    // answers. With a time-out of 3000 ms, the second request is due at 1500 ms and the quiet time
    // is 300 ms.
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    const auto quiet = std::chrono::milliseconds(std::min(kQuietMs, timeoutMs));
    const auto resendAt = start + std::chrono::milliseconds(timeoutMs / 2);
    MasterServerUnion servers(options.maxServers);
    std::vector<char> buffer(kReceiveSize);
    std::vector<MasterEntry> entries;
    std::vector<std::size_t> ready;

    // The descriptor must leave the wait set before Close, while the socket still has it.
    auto finish = [&](std::size_t i) {
        states[i].done = true;
        wait.Remove(states[i].socket.Descriptor());
        states[i].socket.Close();
    };

    for (;;) {
        const auto now = Clock::now();
        // Who is done by the clock, and when the next clock event is due.
        auto next = deadline;
        bool open = false;
        for (std::size_t i = 0; i < count; ++i) {
            MasterState& s = states[i];
            if (s.done)
                continue;
            MasterReport& report = result.masters[i];
            // The deadline also ends a master that is still sending; what it listed so far stays.
            if (now >= deadline || (report.answered && now - s.lastAt >= quiet)) {
                if (!report.answered)
                    report.error = s.sawGarbage ? "no well-formed reply within " + std::to_string(timeoutMs) + " ms"
                                                : "no answer within " + std::to_string(timeoutMs) + " ms";
                finish(i);
                continue;
            }
            open = true;
            if (report.answered)
                next = std::min(next, s.lastAt + quiet);
            else if (!s.resent) {
                // One more request halfway through, in case the first was lost.
                if (now >= resendAt) {
                    // A failure here is not reported: the first request may still be answered, and
                    // otherwise the deadline ends the wait.
                    int sysError = 0;
                    s.socket.Send(request.data(), request.size(), sysError);
                    s.resent = true;
                } else {
                    next = std::min(next, resendAt);
                }
            }
        }
        if (!open)
            break;
        // Rounded up, because 0.4 ms cut down to 0 would make the loop spin until the time had
        // come.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        int sysError = 0;
        const int n = wait.Wait(int(std::clamp<long long>(waitMs, 0, timeoutMs)), ready, sysError);
        if (n < 0) {
            // A signal cut the wait short; the next round works out the times afresh.
            if (sysError == EINTR)
                continue;
            // Waiting no longer works, so every open master ends here. Those that answered keep
            // their lists and get no error.
            for (std::size_t i = 0; i < count; ++i)
                if (!states[i].done) {
                    if (!result.masters[i].answered)
                        result.masters[i].error = "poll: " + SystemErrorText(sysError);
                    finish(i);
                }
            break;
        }
        for (std::size_t i : ready) {
            MasterState& s = states[i];
            MasterReport& report = result.masters[i];
            // Drain what is waiting, within the datagram bound.
            while (!s.done) {
                std::size_t length = 0;
                const int rc = s.socket.Receive(buffer.data(), buffer.size(), length, sysError);
                if (rc == WSAEWOULDBLOCK)
                    break;
                if (rc != WSA_OK) {
                    // On a connected UDP socket a refusal shows up when receiving. A master that
                    // already answered keeps its result.
                    if (!report.answered)
                        report.error =
                            rc == WSAECONNABORTED ? "refused (nothing listens there)" : SystemErrorText(sysError);
                    finish(i);
                    break;
                }
                ++s.datagrams;
                // The parsers append, so the entries of the datagram before must go first.
                entries.clear();
                const MasterReplyParse parsed = options.kind == MasterKind::QuakeWorld
                    ? ParseQuakeWorldMasterReply(buffer.data(), length, entries, options.maxServers)
                    : ParseDarkPlacesMasterReply(buffer.data(), length, entries, options.maxServers);
                if (!parsed.valid) {
                    // Garbage does not end the master and does not touch lastAt, so it cannot
                    // stretch the quiet time.
                    s.sawGarbage = true;
                } else {
                    report.answered = true;
                    report.error.clear();
                    s.lastAt = Clock::now();
                    for (const MasterEntry& e : entries) {
                        // Bounds the set for a master that lists endless different servers;
                        // report.servers therefore stops at maxServers.
                        if (s.listed.size() < options.maxServers)
                            s.listed.insert(Key(e));
                        servers.Add(e, i);
                    }
                    report.servers = s.listed.size();
                }
                // Once the union has had to drop a server, reading on gains nothing, so each
                // master ends at its next datagram or by the clock.
                if (parsed.endMark || s.datagrams >= kMaxMasterDatagrams || servers.Full())
                    finish(i);
            }
        }
    }
    result.capped = servers.Full();
    result.servers = servers.Take();
    return result;
}

} // namespace tarvik
