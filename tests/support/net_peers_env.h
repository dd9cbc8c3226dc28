#pragma once
// What run_peers.sh tells the tests it starts: NET_PEERS_RUN names the
// folder of the running peers, NET_PEERS_SKIP why a peer is missing.

#include <cstdlib>
#include <string>

namespace tarvik::test {

inline std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Why a peer test cannot run now, or "" when the peers are up.
inline std::string NetPeersMissing()
{
    if (Env("NET_PEERS_RUN").empty())
        return "run through ctest (run_peers.sh starts the peers)";
    if (!Env("NET_PEERS_SKIP").empty())
        return "peer not available: " + Env("NET_PEERS_SKIP");
    return {};
}

} // namespace tarvik::test
