// tarvik-cli masters [--kind quakeworld|quake] [--json] [--timeout MS] HOST:PORT...

#include "cli/cli_command.h"
#include "cli/record_json.h"
#include "net/master_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

namespace tarvik::cli {

namespace {

// Asks master servers for the game servers they know and prints the merged result as lines or as
// JSON. RunMasters checks all arguments first, QueryMasters does the network work in one call, and
// the output is built from its result. Servers go to stdout and notes about skipped masters to
// stderr, so stdout can be piped.
const char* const kUsage = "masters [--kind quakeworld|quake] [--json] [--timeout MS] HOST:PORT...\n"
                           "  --kind quakeworld (default) asks QuakeWorld masters (port 27000 unless given),\n"
                           "  --kind quake DarkPlaces-protocol masters for NetQuake servers (port 27950).\n"
                           "  Prints the servers they list, one ip:port per line, each once, in the order\n"
                           "  first seen. --timeout MS: how long a master may take (default 3000).";

int RunMasters(const Args& args)
{
    if (WantsHelp(args))
        return PrintUsage("masters");
    MasterQueryOptions options;
    bool json = false;
    std::vector<std::string> masters;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--kind" || a == "--timeout") {
            if (i + 1 >= args.size())
                return UsageError("masters", a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--kind") {
                if (value == "quakeworld")
                    options.kind = MasterKind::QuakeWorld;
                else if (value == "quake")
                    options.kind = MasterKind::DarkPlaces;
                else
                    return UsageError("masters", "--kind wants quakeworld or quake");
                continue;
            }
            char* end = nullptr;
            const long ms = std::strtol(value.c_str(), &end, 10);
            // "250ms" leaves end at the m and is refused. A number too large for long comes back
            // from strtol as the largest long, which the upper bound refuses, so the cast to int
            // below loses nothing.
            if (value.empty() || *end != '\0' || ms < 1 || ms > 600000)
                return UsageError("masters", "--timeout wants a number of milliseconds from 1 to 600000");
            options.timeoutMs = int(ms);
        } else if (a == "--json") {
            json = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short for this branch and goes on to the address check.
            return UsageError("masters", "unknown option " + a);
        } else {
            std::string host;
            std::uint16_t port = 0;
            // Split only to refuse a malformed address before anything is sent; the list keeps the
            // text as written.
            if (!SplitMasterAddress(a, options.kind, host, port))
                return UsageError("masters", "not a HOST:PORT: " + a);
            masters.push_back(a);
        }
    }
    if (masters.empty())
        return UsageError("masters", "no master given");

    const MasterQueryResult result = QueryMasters(masters, options);
    if (json) {
        QJsonArray servers;
        for (const auto& s : result.servers) {
            QJsonObject o;
            o["server"] = Text(EntryText(s.entry));
            // s.master is an index into masters, so that vector must keep its order after the
            // query: index 1 is the second address on the command line.
            o["master"] = Text(masters[s.master]);
            servers.append(o);
        }
        QJsonArray reports;
        for (const auto& m : result.masters) {
            QJsonObject o;
            o["master"] = Text(m.master);
            o["servers"] = qint64(m.servers);
            // Null marks a master that answered, which tells it apart from one that failed with an
            // empty error text.
            o["error"] = m.answered ? QJsonValue(QJsonValue::Null) : Text(m.error);
            reports.append(o);
        }
        QJsonObject doc;
        doc["servers"] = servers;
        doc["masters"] = reports;
        PrintJson(QJsonDocument(doc));
    } else {
        std::string out;
        for (const auto& s : result.servers)
            out += EntryText(s.entry) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    // Flushed before the notes go to stderr, so that they follow the list when both streams end up
    // in the same place.
    std::fflush(stdout);
    for (const auto& m : result.masters)
        if (!m.answered)
            std::fprintf(stderr, "tarvik-cli: master %s skipped: %s\n", m.master.c_str(), m.error.c_str());
    // A cut list is only a note and does not change the exit code.
    if (result.capped)
        std::fprintf(stderr, "tarvik-cli: the list was cut at %zu servers\n", kMaxMasterServers);
    // The output is already written by now, so a failed run with --json still reports the error of
    // each master.
    if (!result.AnyAnswered())
        return Failure("no master answered");
    return 0;
}

CliCommand reg("masters", kUsage, "List the servers that master servers know", RunMasters);

} // namespace
} // namespace tarvik::cli
