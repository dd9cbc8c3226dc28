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
// every player line in front of the player list. A line that does not start
// with four numbers ends the walk with status "ERROR" and the line as error
// text. data must have a zero byte at data[length]. Writes "Odd packet ..."
// to stderr when the header is not FF FF FF FF 'n'.
void ParseQuakeWorldStatus(QueryEntry& entry, const unsigned char* data, std::size_t length);

} // namespace tarvik
