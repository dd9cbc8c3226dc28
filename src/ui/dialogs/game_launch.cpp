/*
 * Looks up a stored server by address and port and hands the record, with its document, to the
 * launcher.
 */
#include "ui/dialogs/game_launch.h"

namespace tarvik::ui {

std::optional<LaunchOutcome> LaunchSelectedServer(ClanDocument& doc, long mode, const std::string& ip,
                                                  const std::string& port)
{
    if (mode == 0 || mode == 1 || mode == 3)
        return std::nullopt;
    ServerList& list = doc.GetCategoryList(int(mode));
    const int at = list.FindServer(ip, port);
    if (at < 0)
        return std::nullopt;
    // No choices are passed, so the launch runs with a default LaunchChoices.
    return LaunchServer(doc, list.GetServer(at));
}

LaunchOutcome LaunchServer(const ClanDocument& doc, const ClanServer& server, const LaunchChoices& choices)
{
    return LaunchGame(server, doc, choices);
}

} // namespace tarvik::ui
