#pragma once
// What a simulated Quake, QuakeWorld or Hexen II server answers.

#include "sim_config.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik::sim {

// Largest UDP payload over IPv4.
inline constexpr std::size_t kMaxDatagram = 65507;

// The datagrams a server sends back for one request, before delay and loss:
// none when the request is not one it answers, two with the duplicate fault.
// A Quake server answers only the Quake server-info request, a Hexen II
// server only the Hexen II one; the player request for an empty slot gets
// no answer, as on a real server.
std::vector<std::string> BuildReplies(const SimServerConfig& server, const std::string& request);

// The players a server lists once it has sent answers replies.
std::vector<SimPlayer> PlayersAt(const std::vector<SimPlayer>& players, int answers);

// A continuation datagram of a QuakeWorld status answer: the reply header
// and one player line (the endlessContinuation fault's stream).
std::string QuakeWorldContinuation(int number);

} // namespace tarvik::sim
