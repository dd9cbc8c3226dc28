#pragma once
// The simulator's configuration: the servers and masters it serves, read
// from JSON.
//
// JSON configuration (a file for tarvik-sim, or parsed in-process):
// {"servers": [ { "kind": "quake" | "quakeworld" | "hexen2" | "silent",
//   "port": 0 (0: any free port), "name": "...", "map": "...",
//   "maxPlayers": 8, "playerCount": -1 (-1: the number of players listed),
//   "address": "127.0.0.1:26000" (text of the Quake server-info reply),
//   "players": [ {"number": 0, "name": "...", "top": 4, "bottom": 13,
//                 "frags": 10, "time": 120, "ping": 50, "skin": "base",
//                 "address": "1.2.3.4:27001", "joinAfter": 0, "leaveAfter": 0} ],
//   "rules": [ ["name", "value"], ... ],
//   "delayMs": 0, "jitterMs": 0, "lossRate": 0.0, "seed": 1, "dropFirst": 0,
//   "datagramLimit": 0, "continuationDelayMs": 0,
//   "faults": { "closed": false, "wrongLength": false, "truncate": false,
//               "duplicate": false, "oddHeader": false, "badPlayerLine": false,
//               "endlessContinuation": false } } ] }
// Texts are 8-bit bytes: a JSON code point U+0000..U+00FF is that byte.
// Every key is optional; an unknown key, a character above U+00FF or a value
// out of range is an error. A player's "number" defaults to its position.
// Quake/Hexen II servers answer player request n with the n-th listed player
// (no answer past the end, as a real server's empty slot) and a rule request
// with the rule after the one named (the end marker after the last, or for an
// unknown name). A QuakeWorld reply carries hostname, map, maxclients, then
// the rules, then one line per player: id frags minutes ping "name" "skin"
// top bottom. "playerCount" only concerns the Quake server-info reply.
// Players that come and go: a player with "joinAfter": n is left out of the
// server's first n answers, one with "leaveAfter": n is in its first n
// answers only (0: always there). Answers are counted per server: every
// request it answers counts once, however many datagrams the answer takes.
// "jitterMs" holds back each reply a further 0..jitterMs (seeded), so
// replies to requests sent close together arrive out of order.
// "dropFirst" drops that many of the first requests a server receives (as
// lost on the way), besides "lossRate". "datagramLimit" (QuakeWorld, 0 or
// 64-65507) sends a status answer longer than that many bytes in several
// datagrams, each with the reply header and whole lines where a line fits,
// as a server with a small output buffer does; "continuationDelayMs" holds
// back every datagram after the first that much longer. The fault
// "endlessContinuation" follows each QuakeWorld status answer with a stream
// of continuation datagrams (a player line each, one a millisecond, for at
// most ten minutes).
//
// Masters: "kind": "qwmaster" (QuakeWorld) or "dpmaster" (DarkPlaces
// protocol) makes the entry a master server, with these keys besides "port",
// "delayMs", "lossRate", "seed" and "faults":
//   "list": ["10.0.0.1:27500", ...]  servers it lists besides its own,
//   "listOwn": true    also list every non-master server of this simulator
//                      (as 127.0.0.1:PORT, in configuration order),
//   "perDatagram": 200 entries per reply datagram (1-5000); a longer list is
//                      split over several datagrams.
// A QuakeWorld master answers "c" with FF FF FF FF 'd' LF and 6-byte
// entries (address, port in network order). A DarkPlaces master answers
// FF FF FF FF "getservers GAME PROTOCOL ..." with FF FF FF FF
// "getserversResponse" and entries of a backslash and 6 bytes, the last
// datagram ending in a backslash, "EOT" and three zero bytes; it lists a
// learned server only when its game name and protocol match the request's.
// Both learn servers from heartbeats, and list them after the others:
//   QuakeWorld: "a" LF SEQUENCE LF PLAYERS LF (with or without FF FF FF FF)
//   registers the sender's address and port; "C" LF removes it.
//   DarkPlaces: FF FF FF FF "heartbeat DarkPlaces" LF is answered with
//   FF FF FF FF "getinfo CHALLENGE"; the server's FF FF FF FF "infoResponse"
//   LF reply with that challenge in its info string (the key "challenge",
//   with "gamename" and "protocol") registers it.
// Master faults: "truncate" cuts the last datagram inside its last entry (a
// DarkPlaces reply then has no end mark), "garbage" sends a junk datagram
// first and mixes entries with port 0 and address 0.0.0.0 into the list,
// "silent" learns heartbeats but never answers a query, "endless" answers
// with a stream of new entries (127.x.y.z:27500), one datagram a millisecond with no end mark
// (for at most ten minutes), "otherSource" sends the replies from another
// port, and "duplicate" sends every datagram twice.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::sim {

enum class SimKind { Quake, QuakeWorld, Hexen2, Silent, QuakeWorldMaster, DarkPlacesMaster };

inline bool IsMaster(SimKind kind)
{
    return kind == SimKind::QuakeWorldMaster || kind == SimKind::DarkPlacesMaster;
}

struct SimPlayer {
    int number = 0;
    std::string name = "player";
    int top = 0; // shirt colour
    int bottom = 0; // pants colour
    int frags = 0;
    int time = 0; // seconds connected
    int ping = 0;
    std::string skin = "base";
    std::string address;
    int joinAfter = 0; // left out of the server's first joinAfter answers
    int leaveAfter = 0; // in the first leaveAfter answers only; 0: never leaves
};

struct SimFaults {
    bool closed = false; // port closed: nothing listens, datagrams are refused
    bool wrongLength = false; // Quake/Hexen II replies carry a length field one too big
    bool truncate = false; // replies are cut short inside their last field: Quake/Hexen II
        // lose their last two bytes (length field kept in step),
        // QuakeWorld ends inside the last player's name
    bool duplicate = false; // every reply is sent twice
    bool oddHeader = false; // QuakeWorld reply starts FF FF FF FF 'x' instead of 'n'
    bool badPlayerLine = false; // QuakeWorld player line with only three numbers
    bool endlessContinuation = false; // QuakeWorld: continuations of the status answer without end
    bool garbage = false; // masters: a junk datagram first, unusable entries mixed in
    bool silent = false; // masters: learn heartbeats, answer no query
    bool endless = false; // masters: a never-ending stream of new entries
    bool otherSource = false; // masters: replies come from another port
};

struct SimServerConfig {
    SimKind kind = SimKind::Quake;
    std::uint16_t port = 0; // 0: bind any free port
    std::string name = "Simulated Server";
    std::string map = "start";
    int maxPlayers = 8;
    int playerCount = -1; // count in the Quake server-info reply; -1: players.size()
    std::string address = "127.0.0.1";
    std::vector<SimPlayer> players;
    std::vector<std::pair<std::string, std::string>> rules;
    int delayMs = 0; // every reply is held back this long
    int jitterMs = 0; // and a further random 0..jitterMs
    double lossRate = 0; // share of requests dropped (seeded, repeatable)
    int dropFirst = 0; // the first this many requests are dropped
    int datagramLimit = 0; // QuakeWorld: longest status datagram; 0: one datagram
    int continuationDelayMs = 0; // QuakeWorld: extra delay of the datagrams after the first
    unsigned seed = 1;
    SimFaults faults;
    // Masters only.
    std::vector<std::string> list; // "a.b.c.d:port" listed besides the own servers
    bool listOwn = true;
    int perDatagram = 200;
};

// Parses the JSON configuration; false with a reason on bad input.
bool ParseConfig(const std::string& json, std::vector<SimServerConfig>& out, std::string& error);

// "quake", "quakeworld", "hexen2", "silent", "qwmaster" or "dpmaster".
const char* KindName(SimKind kind);

} // namespace tarvik::sim
