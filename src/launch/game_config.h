#pragma once
// tarvik.cfg: the console script the game runs at start ("+exec tarvik.cfg")
// so the player joins the chosen server with the name, colours and network
// settings kept in the clan document. Rewritten on every launch.

#include "data/clan_document.h"
#include "data/clan_server.h"

#include <optional>
#include <string>

namespace tarvik {

// What a player chooses for one launch only. Nothing of it is ever stored:
// not in the clan file, not in a setting, not in a log.
struct LaunchChoices {
    bool spectator = false; // join a QuakeWorld server as a spectator
    std::optional<std::string> password; // typed for this launch; replaces the stored one
};

// The bits of a QuakeWorld server's "needpass" rule.
enum PasswordNeed { NEEDS_PLAYER_PASSWORD = 1, NEEDS_SPECTATOR_PASSWORD = 2 };

// The "needpass" bits of the server's last rules (0 when it has none).
int PasswordNeeds(const ClanServer& server);
// Whether joining the QuakeWorld server as a player (or as a spectator)
// needs a password by its rules.
bool LaunchNeedsPassword(const ClanServer& server, bool spectator);

// Where the script goes: the Hexen II directory followed by
// "/data1/tarvik.cfg" for a Hexen II server, the Quake directory followed by
// "/id1/tarvik.cfg" for any other. The directory text is used unchanged, so
// one ending in "/" gives a doubled separator.
std::string GameConfigPath(const ClanServer& server, const ClanDocument& doc);

// The script exactly as it lies on disk: the name, the colours, the custom
// configuration, the QuakeWorld settings (only for port texts at or above
// "27000" in byte order), then the echo and connect lines. Every line ends
// in 0D 0D 0A, the bytes the game's own tools have always produced. Choices
// made for this launch replace the stored spectator flag and password; with
// none the bytes are those of the stored settings alone.
std::string GameConfigText(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices = {});

// Writes the script to path, replacing what was there. False when the file
// cannot be created or written; shows nothing. A script that holds a
// password is readable by its owner only.
bool WriteGameConfigTo(const std::string& path, const ClanServer& server, const ClanDocument& doc,
                       const LaunchChoices& choices = {});

// Writes the script to GameConfigPath; on failure tells the user
// "Unable to make Tarvik.cfg File" and returns false.
bool WriteGameConfig(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices = {});

} // namespace tarvik
