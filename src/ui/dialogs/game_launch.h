#pragma once
// "Launch Quake" (Ctrl+L), the server context menu's "Launch Game" and a
// double click on a server row: start the game connected to the selected
// server through the launcher (game chosen by the port; the launcher shows
// its own messages for a missing directory or command).
//
// Entry points for the window: LaunchSelectedServer (from the main list's
// first selected row) or LaunchServer (a server record at hand).

#include "data/clan_document.h"
#include "launch/game_launcher.h"

#include <optional>
#include <string>

namespace tarvik::ui {

// Finds the server by its "IP Addr" and "Port" cells in the list of view
// mode and launches it. Nothing happens (nullopt) in the member, war and link
// modes or when the server is not in that list.
std::optional<LaunchOutcome> LaunchSelectedServer(ClanDocument& doc, long mode, const std::string& ip,
                                                  const std::string& port);
// Launches server (a copy of a stored record) with the choices made for
// this launch only.
LaunchOutcome LaunchServer(const ClanDocument& doc, const ClanServer& server, const LaunchChoices& choices = {});

} // namespace tarvik::ui
