#pragma once
// tarvik-cli's command registry. Each command lives in its own file and
// registers itself with a static CliCommand object:
//
//   static CliCommand reg("query", "query [--kind ...] SERVER...", "Query game servers", RunQuery);
//
// The handler receives the arguments after the command name and returns the
// exit code (0 success, 1 failure, 2 usage error).

#include <functional>
#include <string>
#include <vector>

namespace tarvik::cli {

using Args = std::vector<std::string>;
using Handler = std::function<int(const Args&)>;

struct CliCommand {
    CliCommand(std::string name, std::string usage, std::string summary, Handler handler);
};

struct CommandInfo {
    std::string name;
    std::string usage;
    std::string summary;
    Handler handler;
};
std::vector<CommandInfo>& Commands();

// Prints "tarvik-cli: REASON" and the command's usage to stderr; returns 2.
int UsageError(const std::string& command, const std::string& reason);
// Prints "tarvik-cli: TEXT" to stderr; returns 1.
int Failure(const std::string& text);
// True when args hold --help or -h.
bool WantsHelp(const Args& args);
// Prints the command's usage to stdout; returns 0.
int PrintUsage(const std::string& command);

} // namespace tarvik::cli
