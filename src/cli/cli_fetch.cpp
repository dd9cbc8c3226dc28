// tarvik-cli fetch quake|quakeworld|hexen2 --servers FILE.dat [--source ID=URL]... [--master HOST:PORT]...

#include "cli/cli_command.h"
#include "data/clan_document.h"
#include "data/server_list_file.h"
#include "net/master_query.h"
#include "net/server_list_fetch.h"
#include "platform/archive.h"

#include <QFileInfo>
#include <cstdlib>

namespace tarvik::cli {

namespace {

// Refreshes one game's server lists inside a server-list file. Fetch parses the options into a
// ListFetchSetup, loads the file's lists into a ClanDocument, runs the chosen game's fetch on that
// document and writes the lists back to the same path. Loading has to come before fetching,
// because the write stores all lists of the document and those of the other games must come from
// the old file.
const char* const kUsage =
    "fetch quake|quakeworld|hexen2 --servers FILE.dat [--source ID=URL]... [--master HOST:PORT]...\n"
    "  Each game takes its servers from masters or the web as the settings say; --source replaces\n"
    "  one web source's URL (and takes the web), --master asks that master instead (repeatable).";

// The file's lists, all 25 (the spare and "PainKeep Mod" lists too, so that
// writing back loses nothing), go into the document's category lists.
bool ReadServerFile(const std::string& path, ClanDocument& doc, std::string& reason)
{
    // A file that does not exist yet is no error: doc keeps the lists it started with, so a first
    // run needs no prepared file.
    if (!QFileInfo::exists(QString::fromLocal8Bit(path.c_str())))
        return true;
    std::string bytes;
    if (!Archive::ReadFile(path, bytes)) {
        reason = "cannot open " + path;
        return false;
    }
    if (!doc.LoadServerLists(std::move(bytes), kServerListFileLists, reason)) {
        reason = "damaged file: " + reason;
        return false;
    }
    return true;
}

int Fetch(const Args& args)
{
    if (WantsHelp(args))
        return PrintUsage("fetch");
    std::string game;
    std::string servers;
    ListFetchSetup setup;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--servers" || a == "--source" || a == "--master") {
            if (i + 1 >= args.size())
                return UsageError("fetch", a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--servers") {
                servers = value;
                continue;
            }
            if (a == "--master") {
                std::string host;
                std::uint16_t port = 0;
                // The split is only a check here. Host and port are dropped, and setup gets the
                // text as it was written.
                if (!SplitMasterAddress(value, MasterKind::QuakeWorld, host, port))
                    return UsageError("fetch", "--master wants HOST:PORT");
                setup.masters.push_back(value);
                continue;
            }
            // The first equals sign splits, so the URL may hold more of them: "62001=a?b=c" gives
            // id 62001 and URL "a?b=c".
            const auto eq = value.find('=');
            // end points into idText, which must outlive the check of *end
            const std::string idText = eq == std::string::npos ? std::string() : value.substr(0, eq);
            char* end = nullptr;
            // With an empty id strtol is skipped and end stays null, so the test below must look
            // at idText.empty() before it reads *end. For "62001x" end points at the x and the id
            // is refused.
            const long id = idText.empty() ? 0 : std::strtol(idText.c_str(), &end, 10);
            if (idText.empty() || *end != '\0' || ListSourceUrl(int(id)).empty())
                return UsageError("fetch", "--source wants ID=URL with a source id 62001-62007 or 62010-62012");
            setup.sourceUrls[int(id)] = value.substr(eq + 1);
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("fetch", "unknown option " + a);
        } else if (game.empty()) {
            game = a;
        } else {
            return UsageError("fetch", "unexpected argument " + a);
        }
    }
    if (game != "quake" && game != "quakeworld" && game != "hexen2")
        return UsageError("fetch",
                          game.empty() ? "expected quake, quakeworld or hexen2"
                                       : "unknown game " + game + " (quake, quakeworld or hexen2)");
    if (servers.empty())
        return UsageError("fetch", "--servers FILE.dat is required");

    ClanDocument doc;
    std::string reason;
    if (!ReadServerFile(servers, doc, reason))
        return Failure(reason);

    ListFetchOutcome outcome;
    if (game == "quake") {
        outcome = RunQuakeListCommand(doc, setup);
    } else if (game == "quakeworld") {
        outcome = RunQuakeWorldListCommand(doc, setup);
    } else {
        int code = 1;
        // The thread is joined at once, so the references it captures stay valid and code is read
        // only after the worker has set it. Its exit code is then mapped to one try with one or no
        // success, to share the check below.
        std::thread worker([&] { code = HexenListWorker(&doc, setup); });
        worker.join();
        outcome.tried = 1;
        outcome.succeeded = code == 0 ? 1 : 0;
    }

    // Stored before the outcome is judged, so what a partly successful run fetched is kept.
    if (!Archive::WriteFile(servers, doc.StoreServerLists()))
        return Failure("Unable to open selected file.");
    // One success is enough: 3 tried and 1 succeeded returns 0, 3 tried and none succeeded returns
    // 1.
    if (outcome.tried > 0 && outcome.succeeded == 0)
        return Failure("no server list could be fetched");
    return 0;
}

CliCommand reg("fetch", kUsage, "Fetch a game's server lists (masters or web) into a server-list file", Fetch);

} // namespace
} // namespace tarvik::cli
