#pragma once
// What a simulated master server answers, and what it learns from
// heartbeats.

#include "sim_config.h"

#include <netinet/in.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::sim {

inline const std::string kOob("\xFF\xFF\xFF\xFF", 4);

// The datagrams a master sends for one query, listing `listed`
// ("a.b.c.d:port" texts; unusable ones are left out), with the truncate,
// garbage and duplicate faults applied; none for a request that is no
// query of its kind, or with the silent fault. (The endless stream is the
// simulator's own.)
std::vector<std::string> BuildMasterReplies(const SimServerConfig& master, const std::string& request,
                                            const std::vector<std::string>& listed);

// One reply datagram of a master with the given 6-byte entries.
std::string MasterDatagram(SimKind kind, const std::vector<std::string>& entries, bool last);

// An entry of six bytes: the address in host order, then the port.
std::string SixBytes(std::uint32_t hostOrderAddress, std::uint16_t port);

// The words of a DarkPlaces query: "getservers", game (may be absent), protocol.
bool DarkPlacesQuery(const std::string& request, std::string& game, int& protocol);

struct LearnedServer {
    sockaddr_in address{};
    std::string game; // DarkPlaces: from the info string
    int protocol = -1; // DarkPlaces: from the info string
};

// What a master has learned and asked so far.
struct MasterState {
    std::vector<LearnedServer> learned;
    std::vector<std::pair<sockaddr_in, std::string>> challenges; // DarkPlaces: sent, not yet answered
    std::uint32_t nextChallenge = 1;
    std::uint32_t nextEndless = 0; // endless fault: next made-up address
};

// "a.b.c.d:port".
std::string AddressText(const sockaddr_in& a);

// A heartbeat or info reply sent to a master: learns from it, and returns
// the datagram to send back (a DarkPlaces challenge), if any. true when the
// request was one of these. rng makes the challenges.
bool Heartbeat(MasterState& m, SimKind kind, std::mt19937& rng, const sockaddr_in& from, const std::string& request,
               std::string& reply);

} // namespace tarvik::sim
