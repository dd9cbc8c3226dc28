#pragma once
// One server asked by the engine in either of its jobs: a one-server job,
// or a many-server job whose only task asks that one kind. Many tests check
// that both read the same answer.

#include "data/clan_server.h"
#include "query/query_engine.h"

#include <string>
#include <vector>

namespace tarvik::test {

// A record that names 127.0.0.1:port.
inline ClanServer LoopbackServer(const std::string& port)
{
    ClanServer s;
    s.m_strIP = "127.0.0.1";
    s.m_strPort = port;
    return s;
}

// Asks server (kind: QUERY_*) and writes what was learnt into it; the
// engine's return code.
inline int AskOneServer(QueryEngine& engine, ClanServer& server, int kind, bool manyServerJob)
{
    if (!manyServerJob)
        return engine.QueryServer(server, kind);
    std::vector<QueryTask> tasks(1);
    tasks[0].server = server;
    tasks[0].kinds = {kind};
    const int rc = engine.QueryServers(tasks);
    server = tasks[0].server;
    return rc;
}

} // namespace tarvik::test
