// tarvik-cli: the command-line companion of Tarvik.

#include "cli/cli_command.h"
#include "platform/user_interface.h"

#include "tarvik_version.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvik::cli {

// The list lives inside a function so that it is built on first use: a CliCommand constructed
// during the static initialization of another source file can register before main starts,
// whatever the order.
std::vector<CommandInfo>& Commands()
{
    static std::vector<CommandInfo> commands;
    return commands;
}

CliCommand::CliCommand(std::string name, std::string usage, std::string summary, Handler handler)
{
    Commands().push_back({std::move(name), std::move(usage), std::move(summary), std::move(handler)});
}

// The result points into the vector, so it holds only until the next registration. Names are
// compared exactly, both words of a two-word name included.
static const CommandInfo* Find(const std::string& name)
{
    for (const auto& c : Commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Returns 0 even when no command has that name; nothing is printed then.
int PrintUsage(const std::string& command)
{
    if (const auto* c = Find(command))
        std::printf("usage: tarvik-cli %s\n  %s\n", c->usage.c_str(), c->summary.c_str());
    return 0;
}

int UsageError(const std::string& command, const std::string& reason)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", reason.c_str());
    if (const auto* c = Find(command))
        std::fprintf(stderr, "usage: tarvik-cli %s\n", c->usage.c_str());
    else
        std::fprintf(stderr, "usage: tarvik-cli COMMAND [ARGS...]; see tarvik-cli --help\n");
    return 2;
}

int Failure(const std::string& text)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", text.c_str());
    return 1;
}

bool WantsHelp(const Args& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

static void PrintHelp()
{
    // A copy is sorted, so the registration order stays as it is.
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::printf("usage: tarvik-cli COMMAND [ARGS...]\n\n"
                "Tarvik's command-line companion: clan files, server lists, HTML pages,\n"
                "server queries and the internet services, for scripts and tests.\n\n"
                "commands:\n");
    // One aligned line per command: the usage's first line (the rest is for
    // COMMAND --help), the summaries in one column.
    auto firstLine = [](const std::string& usage) { return usage.substr(0, usage.find('\n')); };
    // The widest first line sets the column: with lines of 9 and 14 characters the shorter is
    // padded to 14, then two spaces precede the summary.
    std::size_t width = 0;
    for (const auto& c : commands)
        width = std::max(width, firstLine(c.usage).size());
    for (const auto& c : commands)
        std::printf("  %-*s  %s\n", int(width), firstLine(c.usage).c_str(), c.summary.c_str());
    std::printf("\noptions:\n"
                "  -h, --help  print this help\n"
                "  --version   print the version\n"
                "\nExit status: 0 success, 1 failure, 2 usage error.\n"
                "tarvik-cli COMMAND --help prints one command's usage.\n");
}

} // namespace tarvik::cli

int main(int argc, char** argv)
{
    using namespace tarvik::cli;
    QCoreApplication app(argc, argv);
    tarvik::ConsoleUserInterface console;
    // Only the address is handed over, so console has to outlive the command; as a local of main
    // it does.
    tarvik::SetUserInterface(&console);

    Args args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("", "no command given");
    // Checked before the lookup, so a command registered as "help" could not be reached.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("tarvik-cli %s\n", TARVIK_VERSION);
        return 0;
    }
    // Commands may be two words ("clan show"): try the longest name first.
    const CommandInfo* found = nullptr;
    // Counts the arguments that make up the name. When "clan show" is found for "clan show a b" it
    // is 2, and the handler gets just a and b.
    std::size_t words = 0;
    if (args.size() >= 2)
        for (const auto& c : Commands())
            if (c.name == args[0] + " " + args[1]) {
                found = &c;
                words = 2;
            }
    // With no two-word match the first word alone may be the command; the second word then stays
    // in the handler's arguments.
    if (!found)
        for (const auto& c : Commands())
            if (c.name == args[0]) {
                found = &c;
                words = 1;
            }
    if (!found) {
        // A group word with --help ("clan --help") lists the group's commands.
        if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
            bool group = false;
            // rfind with position 0 tests for a prefix. The added space keeps "clan" from listing
            // a command that merely begins with the same letters, such as "clanx list".
            for (const auto& c : Commands())
                if (c.name.rfind(args[0] + " ", 0) == 0) {
                    group = true;
                    std::printf("usage: tarvik-cli %s\n", c.usage.c_str());
                }
            if (group)
                return 0;
        }
        return UsageError("", "unknown command: " + (args.size() >= 2 ? args[0] + " " + args[1] : args[0]));
    }
    Args rest(args.begin() + std::ptrdiff_t(words), args.end());
    // A help word anywhere after the name prints the usage instead of running the command, so a
    // handler called from here never sees --help or -h.
    if (WantsHelp(rest))
        return PrintUsage(found->name);
    return found->handler(rest);
}
