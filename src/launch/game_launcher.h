#pragma once
// Starting Quake, QuakeWorld or Hexen II connected to a server: pick the game
// by the server's port, check the game's data folder and command line, write
// tarvik.cfg and run the command line with "+exec tarvik.cfg" appended,
// detached, in the game directory. The caller passes the server the user
// chose (the first selected row of a server view).

#include "data/clan_document.h"
#include "data/clan_server.h"
#include "launch/game_config.h"

#include <string>
#include <vector>

namespace tarvik {

enum class LaunchOutcome {
    Started, // the program was started (the script may have failed; the user was told)
    StartFailed, // the program could not be started; nothing is shown
    NotLaunchable, // not a Quake, QuakeWorld or Hexen II server port; nothing is shown
    InvalidDirectory, // the data folder cannot be entered; the user was told
    MissingCommand, // no command line configured; the user was told
};

// What the launcher would run for a server, before any check.
struct GamePlan {
    int kind = GAME_NONE;
    std::string directory; // the game directory as configured
    std::string dataFolder; // directory + "/" (unless already there) + "id1" or "data1"
    std::string command; // the configured command line
    std::string invalidDirectoryMessage;
    std::string missingCommandMessage;
};

// The plan for the server's game kind; kind GAME_NONE (and empty texts) for
// a port that is never launched, such as a QuakeWorld master server.
GamePlan PlanLaunch(const ClanServer& server, const ClanDocument& doc);

// The command line split by shell quoting rules (never run through a shell),
// with "+exec" and "tarvik.cfg" appended; empty when the command holds no
// program.
std::vector<std::string> LaunchArguments(const std::string& command);

// True for an existing directory that the process may enter.
bool CanEnterDirectory(const std::string& path);

// Checks, writes the script and starts the game through UI().StartProgram.
// Does not wait for the game and never changes this process's current
// directory: the game gets the game directory as its working directory.
// choices (spectator, a typed password) count for this launch only.
LaunchOutcome LaunchGame(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices = {});

} // namespace tarvik
