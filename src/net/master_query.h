#pragma once
// Master servers: the lists of game servers that announce themselves.
//
// Two protocols, both over UDP:
//   QuakeWorld masters (port 27000 by custom): the request is "c" and a line
//   feed; each reply datagram is FF FF FF FF 'd' and one more byte (a line
//   feed), then 6-byte entries: IPv4 address, port in network order. A long
//   list comes in several datagrams and has no end mark.
//   DarkPlaces-protocol masters (port 27950 by custom): the request is
//   FF FF FF FF "getservers GAME PROTOCOL empty full" (NetQuake servers:
//   game "DarkPlaces-Quake", protocol 3); each reply datagram is
//   FF FF FF FF "getserversResponse" followed by entries, each a backslash
//   and 6 bytes as above; the last datagram ends with the entry "\EOT\0\0\0".
//
// The byte reading is in the two pure Parse functions below, so that it can
// be tested and fuzzed without sockets. QueryMasters asks several masters
// at once and returns the union of their lists.
//
// Bounds: every master has one time-out for its whole answer; a master that
// keeps sending is cut off after kMaxMasterDatagrams datagrams or at its
// time-out; the union holds at most kMaxMasterServers servers (the rest is
// dropped and the result says so). Entries with port 0 or address 0.0.0.0
// are skipped. Replies come through connected sockets, so datagrams from
// any address other than the master asked never reach the reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarvik {

enum class MasterKind { QuakeWorld, DarkPlaces };

// Most servers one master query returns (the union over all masters asked).
inline constexpr std::size_t kMaxMasterServers = 20000;
// Most datagrams read from one master in one query.
inline constexpr std::size_t kMaxMasterDatagrams = 2048;
// Default time-out of a master, in ms.
inline constexpr int kDefaultMasterTimeoutMs = 3000;
// Usual ports.
inline constexpr std::uint16_t kQuakeWorldMasterPort = 27000;
inline constexpr std::uint16_t kDarkPlacesMasterPort = 27950;

struct MasterEntry {
    std::uint32_t address = 0; // network byte order
    std::uint16_t port = 0; // host byte order
    bool operator==(const MasterEntry&) const = default;
};

// "a.b.c.d" and "a.b.c.d:port" of an entry.
std::string EntryAddressText(const MasterEntry& entry);
std::string EntryText(const MasterEntry& entry);

// What one reply datagram held.
struct MasterReplyParse {
    bool valid = false; // the datagram is a reply of this protocol (right header)
    bool endMark = false; // DarkPlaces: the "EOT" end mark was read
    bool malformed = false; // something after the header was cut short or out of place
    std::size_t added = 0; // entries appended to out
    std::size_t skipped = 0; // entries with port 0 or address 0.0.0.0
};

// Appends the entries of one QuakeWorld master reply to out, until out holds
// maxEntries. A trailing piece shorter than an entry is malformed and ignored.
MasterReplyParse ParseQuakeWorldMasterReply(const char* data, std::size_t length, std::vector<MasterEntry>& out,
                                            std::size_t maxEntries = kMaxMasterServers);
// Appends the entries of one DarkPlaces master reply to out, until out
// holds maxEntries. Reading stops at the end mark, at an entry cut short
// or at a byte where a backslash belongs (malformed); the entries before
// that point are kept.
MasterReplyParse ParseDarkPlacesMasterReply(const char* data, std::size_t length, std::vector<MasterEntry>& out,
                                            std::size_t maxEntries = kMaxMasterServers);

// The request datagrams.
std::string QuakeWorldMasterRequest();
std::string DarkPlacesMasterRequest(const std::string& game = "DarkPlaces-Quake", int protocol = 3);

// One server of the union and the master that listed it first.
struct MasterListedServer {
    MasterEntry entry;
    std::size_t master = 0; // index into the masters asked
};

// The union of master lists in the order first seen, without duplicates.
class MasterServerUnion {
public:
    explicit MasterServerUnion(std::size_t limit = kMaxMasterServers) : m_limit(limit) { }
    // false when the entry was there already or the union is full (then
    // Full() is true).
    bool Add(const MasterEntry& entry, std::size_t master);
    bool Full() const { return m_full; }
    const std::vector<MasterListedServer>& Servers() const { return m_servers; }
    std::vector<MasterListedServer> Take() { return std::move(m_servers); }

private:
    std::size_t m_limit;
    bool m_full = false;
    std::unordered_set<std::uint64_t> m_seen;
    std::vector<MasterListedServer> m_servers;
};

struct MasterReport {
    std::string master; // as given ("host:port")
    std::size_t servers = 0; // distinct servers this master listed
    bool answered = false; // at least one well-formed reply came
    std::string error; // empty when answered
};

struct MasterQueryResult {
    std::vector<MasterListedServer> servers;
    std::vector<MasterReport> masters;
    bool capped = false; // kMaxMasterServers was reached; later entries were dropped
    bool AnyAnswered() const;
    // "host:port (reason)" of each master that did not answer, comma-separated.
    std::string SilentMastersText() const;
};

struct MasterQueryOptions {
    MasterKind kind = MasterKind::QuakeWorld;
    int timeoutMs = kDefaultMasterTimeoutMs;
    std::string game = "DarkPlaces-Quake"; // DarkPlaces protocol only
    int protocol = 3; // DarkPlaces protocol only
    std::size_t maxServers = kMaxMasterServers;
};

// Splits "host:port" (port 1-65535; without one, the kind's usual port).
// false for an empty host or a bad port.
bool SplitMasterAddress(const std::string& text, MasterKind kind, std::string& host, std::uint16_t& port);

// Asks every master at once and waits at most about options.timeoutMs after
// the names are looked up. A master is done when its DarkPlaces end mark
// came, when it has been quiet for a short while after answering, or at the
// time-out (then, if it never answered, it is reported with an error).
MasterQueryResult QueryMasters(const std::vector<std::string>& masters, const MasterQueryOptions& options);

// Splits a settings text of masters: entries separated by blanks, commas or
// semicolons.
std::vector<std::string> SplitMasterList(const std::string& text);

} // namespace tarvik
