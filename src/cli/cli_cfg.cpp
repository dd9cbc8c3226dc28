// tarvik-cli cfg FILE.cla HOST:PORT OUT.cfg

#include "cli/cli_command.h"
#include "cli/record_json.h"
#include "launch/game_config.h"

namespace tarvik::cli {

namespace {

int Cfg(const Args& args)
{
    if (args.size() != 3)
        return UsageError("cfg", "expected FILE.cla HOST:PORT OUT.cfg");
    // The last colon splits, so the port is always the part after it.
    const std::string& endpoint = args[1];
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == endpoint.size())
        return UsageError("cfg", "expected HOST:PORT, got " + endpoint);

    ClanDocument doc;
    std::string reason;
    if (!LoadClanFile(args[0], doc, reason))
        return Failure(reason);

    ClanServer server;
    server.m_strIP = endpoint.substr(0, colon);
    server.m_strPort = endpoint.substr(colon + 1);
    if (!WriteGameConfigTo(args[2], server, doc))
        return Failure("Unable to make Tarvik.cfg File");
    return 0;
}

CliCommand cfg("cfg", "cfg FILE.cla HOST:PORT OUT.cfg", "Write the game script for a server", Cfg);

} // namespace
} // namespace tarvik::cli
