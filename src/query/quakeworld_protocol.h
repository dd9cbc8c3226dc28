#pragma once
// The QuakeWorld out-of-band status exchange: one 20-byte request, one text
// reply with the server info and a line per player.

#include "query/query_entry.h"

#include <cstddef>
#include <string>

namespace tarvik {

// FF FF FF FF "status" 0A, padded with zero bytes to 20 bytes.
const std::string& QuakeWorldStatusRequest();

// Reads a status reply into the entry: hostname, map and maxclients into
// status, map and max players, every other key in front of the rule list,
// every player line in front of the player list. The text ends at its first
// zero byte. A player line that is not four numbers and two quoted texts is
// skipped with a note on stderr; the rest of the answer stays. At most
// kMaxQueryRules rules and kMaxQueryPlayers players are kept, each text cut
// to kMaxQueryText bytes. Writes "Odd packet ..." to stderr when the header
// is not FF FF FF FF 'n'.
void ParseQuakeWorldStatus(QueryEntry& entry, const unsigned char* data, std::size_t length);

// A server whose status answer does not fit its output buffer sends it in
// several datagrams, each with the reply header and the next piece of the
// text. Only a datagram this long can have been cut off by a full buffer.
inline constexpr std::size_t kQuakeWorldSplitHint = 1000;

// The first datagram of an answer as the start of the joined text (trailing
// zero bytes left out).
void StartQuakeWorldAnswer(std::string& joined, const unsigned char* data, std::size_t length);

// Appends a further datagram to the joined answer when it continues it: the
// status header and then player lines (or the rest of a line cut in the
// middle). A datagram of another kind, a repeated whole answer (it starts
// with the server info again) or an empty one is left out: false.
bool JoinQuakeWorldPart(std::string& joined, const unsigned char* data, std::size_t length);

} // namespace tarvik
