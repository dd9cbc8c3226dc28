#pragma once
// tarvik.cfg: the console script the game runs at start ("+exec tarvik.cfg")
// so the player joins the chosen server with the name, colours and network
// settings kept in the clan document. Rewritten on every launch.

#include "data/clan_document.h"
#include "data/clan_server.h"

#include <string>

namespace tarvik {

// Where the script goes: the Hexen II directory followed by
// "/data1/tarvik.cfg" for a Hexen II server, the Quake directory followed by
// "/id1/tarvik.cfg" for any other. The directory text is used unchanged, so
// one ending in "/" gives a doubled separator.
std::string GameConfigPath(const ClanServer& server, const CTarvikDoc& doc);

// The script exactly as it lies on disk: the name, the colours, the custom
// configuration, the QuakeWorld settings (only for port texts at or above
// "27000" in byte order), then the echo and connect lines. Every line ends
// in 0D 0D 0A, the bytes the game's own tools have always produced.
std::string GameConfigText(const ClanServer& server, const CTarvikDoc& doc);

// Writes the script to path, replacing what was there. False when the file
// cannot be created or written; shows nothing.
bool WriteGameConfigTo(const std::string& path, const ClanServer& server, const CTarvikDoc& doc);

// Writes the script to GameConfigPath; on failure tells the user
// "Unable to make Tarvik.cfg File" and returns false.
bool WriteGameConfig(const ClanServer& server, const CTarvikDoc& doc);

} // namespace tarvik
