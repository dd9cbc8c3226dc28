// tarvik-cli query [--kind quake|quakeworld|hexen2|auto|any] [--max-open N] [--rate N] [--json] [--country-db FILE] [-v]
// SERVER...

#include "cli/cli_command.h"
#include "cli/record_json.h"
#include "data/quake_text.h"
#include "query/country_lookup.h"
#include "query/query_engine.h"
#include "query/query_entry.h"
#include "query/result_format.h"
#include "refresh/refresh_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

namespace tarvik::cli {

namespace {

// Queries game servers and prints them as text lines or as a JSON array. RunQuery turns the
// arguments into two parallel vectors, where the same index means the same server: the engine
// fills the task, while the result keeps what the user typed. CompleteRecord merges the two and
// has to run before PrintLine or ResultToJson reads the record. Text lines go out from the
// engine's callback while the query is still running; JSON is built after it has ended.
const char* const kUsage =
    "query [--kind quake|quakeworld|hexen2|auto|any] [--max-open N] [--rate N] [--json] [--country-db FILE]\n"
    "      [-v] SERVER...\n"
    "  SERVER is host, host:port or @FILE (one server per line; blank lines and # comments skipped;\n"
    "  @- reads them from standard input).\n"
    "  --kind auto (default) tries Quake, QuakeWorld, then Hexen II until one does not time out;\n"
    "  --kind any asks all three at once and keeps the same answer. --max-open N: servers in\n"
    "  flight at once at most (default 20). --rate N: status requests per second at most\n"
    "  (default 5000; the pace slows by itself when answers get lost). -v lists each server's\n"
    "  players and rules.\n"
    "  --json keeps names as bytes (U+0000-U+00FF) and adds name_readable, map_readable,\n"
    "  rules_readable and country (ISO code or null) from the country database: FILE, else the\n"
    "  setting Internet/CountryDatabase, else the one scripts/deps installs.";

// Gives null for a kind outside the three, such as the 0 of a task without a kept kind, so the
// result must be tested before it is used as a string.
const char* KindName(int kind)
{
    switch (kind) {
    case QUERY_QUAKE: return "quake";
    case QUERY_QUAKEWORLD: return "quakeworld";
    case QUERY_HEXEN2: return "hexen2";
    default: return nullptr;
    }
}

// A blank string returns early, since the length below is only right when both searches find
// something. For "  a:1\r" the first hit is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters
// remain: "a:1". Stripping \r makes files with Windows line ends work.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// "-" is standard input.
bool ReadServerFile(const std::string& path, std::vector<std::string>& out)
{
    // Servers are appended to out, so several @FILE arguments and plain servers keep their
    // command-line order. For standard input this stream stays unopened.
    std::ifstream file;
    if (path != "-") {
        file.open(path);
        if (!file)
            return false;
    }
    std::istream& in = path == "-" ? std::cin : file;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Tested after trimming, so an indented # also starts a comment. A # further on in the
        // line stays part of the server text.
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
    }
    return true;
}

// The server as the user wrote it becomes the record's address and port;
// without a port each kind uses its own default.
ClanServer ServerRecord(const std::string& text)
{
    // The last colon splits: "alpha:27500" becomes address "alpha" and port "27500".
    ClanServer s;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        s.m_strIP = text;
        // The empty port is what RunQuery later reads as "no port given".
        s.m_strPort.clear();
    } else {
        s.m_strIP = text.substr(0, colon);
        s.m_strPort = text.substr(colon + 1);
    }
    return s;
}

// What the user typed, kept apart from the task because CompleteRecord overwrites the record's
// address and port.
struct Result {
    std::string given;
    bool portGiven = false;
};

// Fills in what the user did not write: the port the kept kind used and
// the address that was asked.
void CompleteRecord(QueryTask& t, const Result& r)
{
    // A kept kind decides the port. Without one, the port is certain only if a single kind was
    // asked; after auto or any it stays empty, because each of the three kinds has its own
    // default. A failed lookup without a kept kind leaves it empty too.
    if (!r.portGiven && t.kind != 0)
        t.server.m_strPort = std::to_string(DefaultQueryPort(t.kind));
    else if (!r.portGiven && t.kinds.size() == 1 && t.lookupError == 0)
        t.server.m_strPort = std::to_string(DefaultQueryPort(t.kinds.front()));
    // Without an address the host stays as typed.
    if (!t.address.empty())
        t.server.m_strIP = t.address;
}

// Shows the host as typed, not the address that was asked. CompleteRecord must have run, since a
// port the user left out comes from the record: "alpha" with port 26000 in the record gives
// "alpha:26000".
std::string ServerText(const QueryTask& t, const Result& r)
{
    if (r.portGiven || t.server.m_strPort.empty())
        return r.given;
    return r.given + ":" + t.server.m_strPort;
}

QJsonValue ReadableJson(const std::string& bytes)
{
    return QJsonValue(QString::fromLatin1(ReadableText(bytes).c_str()));
}

// The bytes stay as they came; the readable forms and the country sit beside
// them.
QJsonObject ResultToJson(const QueryTask& t, const Result& r, const CountryLookup& countries)
{
    QJsonObject o = ServerToJson(t.server, true);
    o["server"] = Text(ServerText(t, r));
    const char* kind = KindName(t.kind);
    o["kind"] = kind ? QJsonValue(kind) : QJsonValue(QJsonValue::Null);
    // The error key exists only when there is a text, while kind is always present and may be
    // null.
    if (!t.errorText.empty())
        o["error"] = Text(t.errorText);
    o["name_readable"] = ReadableJson(t.server.m_strName);
    o["map_readable"] = ReadableJson(t.server.m_strMap);
    QJsonArray rules;
    for (const auto& rule : t.server.m_rules)
        rules.append(ReadableJson(rule));
    o["rules_readable"] = rules;
    // After a failed lookup the database is not asked. The empty result becomes the same null as a
    // country that was not found.
    const auto country = t.lookupError == 0 ? countries.Lookup(t.server.m_strIP, t.server.m_strPort) : std::nullopt;
    o["country"] = country ? QJsonValue(QString::fromStdString(country->code)) : QJsonValue(QJsonValue::Null);
    return o;
}

// Record texts are bytes; the terminal gets Quake's characters made
// readable, one character per byte so the columns stay in line.
std::string Shown(const std::string& bytes)
{
    return ReadableText(bytes);
}

// Prints one line in columns and, if verbose is set and the server answered, its players and
// rules. A failed lookup ends early with the error in place of the other columns.
void PrintLine(const QueryTask& t, const Result& r, bool verbose)
{
    const ClanServer& s = t.server;
    const std::string server = ServerText(t, r);
    if (t.lookupError != 0) {
        std::printf("%-32s %-24s error: %s\n", "-", server.c_str(), t.errorText.c_str());
        return;
    }
    // An answer needs a kept kind, a name other than the down status and no error. Otherwise the
    // name is printed as it stands and the remaining columns show "-".
    const bool answered = t.kind != 0 && s.m_strName != kStatusDown && t.errorText.empty();
    const std::string name = answered ? Shown(s.m_strName) : s.m_strName;
    // The strings made inside the call live until printf returns, so their c_str() pointers stay
    // valid that long.
    std::printf("%-32s %-24s %-12s %-7s %s\n", name.c_str(), server.c_str(), answered ? Shown(s.m_strMap).c_str() : "-",
                answered ? s.m_strPlayers.c_str() : "-", answered ? PingText(s.m_nPing).c_str() : "-");
    if (!t.errorText.empty())
        std::printf("    error: %s\n", t.errorText.c_str());
    if (!verbose || !answered)
        return;
    for (const auto& p : s.m_players) {
        std::printf("    player %3d %-20s frags %4d time %s ping %4d colours %s/%s", p.m_nNumber, p.m_strName.c_str(),
                    p.m_nFrags, PlayTimeText(p.m_nTime, true).c_str(), p.m_nPing, ColourName(p.m_nTopColor),
                    ColourName(p.m_nBottomColor));
        if (!p.m_strSkin.empty())
            std::printf(" skin %s", Shown(p.m_strSkin).c_str());
        if (!p.m_strEmail.empty())
            std::printf(" address %s", Shown(p.m_strEmail).c_str());
        std::printf("\n");
    }
    for (const auto& rule : s.m_rules)
        std::printf("    rule %s\n", Shown(rule).c_str());
}

// Options take effect only after the whole command line has been read, so they may also follow the
// servers. An @FILE is read during parsing, so one that cannot be opened ends the run before
// anything is sent.
int RunQuery(const Args& args)
{
    if (WantsHelp(args))
        return PrintUsage("query");
    std::string kind = "auto";
    int maxOpen = QueryEngine::kOpenLimit; // the command-line contract: 20 unless told
    int rate = RefreshSettings::kDefaultPacketsPerSecond;
    bool json = false;
    bool verbose = false;
    std::string countryDb;
    std::vector<std::string> servers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--country-db") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError("query", a + " needs a file");
            countryDb = args[++i];
        } else if (a == "--kind" || a == "--max-open" || a == "--rate") {
            if (i + 1 >= args.size())
                return UsageError("query", a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--kind") {
                kind = value;
                continue;
            }
            char* end = nullptr;
            // Shared by --rate and --max-open, each with its own range below. "40x" leaves end at
            // the x and is refused. An overflowing number comes back as the largest long and fails
            // the upper bound, so the casts to int keep the value.
            const long n = std::strtol(value.c_str(), &end, 10);
            if (a == "--rate") {
                if (value.empty() || *end != '\0' || n < RefreshSettings::kMinPacketsPerSecond
                    || n > RefreshSettings::kMaxPacketsPerSecond)
                    return UsageError("query",
                                      "--rate wants a number from "
                                          + std::to_string(RefreshSettings::kMinPacketsPerSecond) + " to "
                                          + std::to_string(RefreshSettings::kMaxPacketsPerSecond));
                rate = static_cast<int>(n);
                continue;
            }
            if (value.empty() || *end != '\0' || n < 1 || n > 100000)
                return UsageError("query", "--max-open wants a number from 1 to 100000");
            maxOpen = static_cast<int>(n);
        } else if (a == "--json") {
            json = true;
        } else if (a == "-v" || a == "--verbose") {
            verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" or "@" is too short for this branch and the next and is taken as a
            // server; an empty argument is dropped.
            return UsageError("query", "unknown option " + a);
        } else if (a.size() > 1 && a[0] == '@') {
            if (!ReadServerFile(a.substr(1), servers))
                return Failure("cannot open " + a.substr(1));
        } else if (!a.empty()) {
            servers.push_back(a);
        }
    }
    std::vector<int> kinds;
    bool allAtOnce = false;
    if (kind == "quake")
        kinds = {QUERY_QUAKE};
    else if (kind == "quakeworld")
        kinds = {QUERY_QUAKEWORLD};
    else if (kind == "hexen2")
        kinds = {QUERY_HEXEN2};
    else if (kind == "auto" || kind == "any") {
        kinds = {QUERY_QUAKE, QUERY_QUAKEWORLD, QUERY_HEXEN2};
        // The only difference between auto and any; both use the same three kinds.
        allAtOnce = kind == "any";
    } else
        return UsageError("query", "--kind wants quake, quakeworld, hexen2, auto or any");
    if (servers.empty())
        return UsageError("query", "no server given");

    // Sized once, before the query. The engine and the callback work on these elements while it
    // runs, so neither vector may be resized until it ends.
    std::vector<QueryTask> tasks(servers.size());
    std::vector<Result> results(servers.size());
    for (std::size_t i = 0; i < servers.size(); ++i) {
        tasks[i].server = ServerRecord(servers[i]);
        tasks[i].kinds = kinds;
        tasks[i].allAtOnce = allAtOnce;
        results[i].given = servers[i];
        // Must be noted before the query, because CompleteRecord fills in an empty port and the
        // difference would be lost.
        results[i].portGiven = !tasks[i].server.m_strPort.empty();
    }

    // Lines go out in the order given, each as soon as it and all before it
    // are in.
    std::size_t printed = 0;
    // printed is the first index not yet shown. If server 2 finishes first, nothing is printed;
    // when 0 finishes, its line goes out; when 1 finishes, 1 and 2 go out together. Scanning from
    // printed makes the index argument unnecessary. With --json the records are completed in the
    // loop after the query instead.
    auto onFinished = [&](std::size_t) {
        if (json)
            return;
        while (printed < tasks.size() && tasks[printed].finished) {
            CompleteRecord(tasks[printed], results[printed]);
            PrintLine(tasks[printed], results[printed], verbose);
            ++printed;
        }
        std::fflush(stdout);
    };
    QueryEngine engine;
    engine.SetPacketsPerSecond(rate);
    // A nonzero result ends the whole run; trouble with a single server stays in its task.
    if (engine.QueryServers(tasks, maxOpen, onFinished) != 0)
        return Failure("the readiness wait failed");

    // Countries only go into JSON; a database that cannot be used says so
    // once and the countries are null.
    std::unique_ptr<CountryLookup> countries;
    // countries stays null without --json, so it may only be dereferenced under the same
    // condition, as the code below does.
    if (json) {
        if (countryDb.empty()) {
            countries = CountryLookup::FromSettings();
        } else {
            std::string error;
            auto db = CountryDatabase::Open(countryDb, error);
            countries = std::make_unique<CountryLookup>(std::move(db), error);
        }
    }
    bool everyAsked = true;
    QJsonArray out;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].lookupError != 0)
            everyAsked = false;
        if (json) {
            CompleteRecord(tasks[i], results[i]);
            out.append(ResultToJson(tasks[i], results[i], *countries));
        }
    }
    if (json) {
        // Goes to stderr, so stdout holds nothing but the JSON array.
        if (const std::string message = countries->TakeMessage(); !message.empty())
            std::fprintf(stderr, "tarvik-cli: %s\n", message.c_str());
        PrintJson(QJsonDocument(out));
    }
    // A server that was looked up but did not answer does not affect the exit code; only a failed
    // lookup gives 1.
    return everyAsked ? 0 : 1;
}

CliCommand reg("query", kUsage, "Query Quake, QuakeWorld and Hexen II servers", RunQuery);

} // namespace

} // namespace tarvik::cli
