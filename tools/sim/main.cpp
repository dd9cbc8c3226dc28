// tarvik-sim: serves the simulated game servers of a JSON configuration on
// 127.0.0.1 until SIGINT/SIGTERM or the --seconds limit.
//
// Output (stdout, flushed once every server is bound): one line per server in
// configuration order, "KIND PORT" (for example "quakeworld 40211"), or with
// --json a single line [{"kind": "quake", "port": 40210}, ...]. Scripts may
// start sending as soon as the last line is out.

#include "simulator.h"
#include "tarvik_version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char kUsageLine[] = "usage: tarvik-sim [--seconds N] [--json] CONFIG.json\n";

// The usage line fills the leading %s and already ends in a newline, so the newline after %s
// leaves a blank line before the description. main returns 0 after this, as help that was asked
// for is no error.
void PrintHelp()
{
    std::printf("%s\n"
                "Serves the simulated Quake, QuakeWorld and Hexen II servers (and master\n"
                "servers) of CONFIG.json on 127.0.0.1 and prints one line \"KIND PORT\" per\n"
                "server once every one is bound. Runs until SIGINT or SIGTERM.\n\n"
                "options:\n"
                "  CONFIG.json  the servers to serve (format: tools/sim/simulator.h)\n"
                "  --seconds N  stop after N seconds\n"
                "  --json       print the ports as one JSON line instead:\n"
                "               [{\"kind\": \"quake\", \"port\": 40210}, ...]\n"
                "  -h, --help   print this help\n"
                "  --version    print the version\n\n"
                "Exit status: 0 success, 1 failure, 2 usage error.\n",
                kUsageLine);
}

// Writes to stderr, so stdout carries nothing a script could take for a port line. Handing back
// the exit status lets main report and leave in one statement, "return Usage(...)".
int Usage(const char* reason)
{
    std::fprintf(stderr, "tarvik-sim: %s\n%s", reason, kUsageLine);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tarvik::sim;
    std::string path;
    // -1 stands for "no limit". The parser below refuses negative numbers, so this value can only
    // mean that --seconds was not given.
    long seconds = -1;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return 0;
        } else if (arg == "--version") {
            std::printf("tarvik-sim %s\n", TARVIK_VERSION);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--seconds") {
            // Steps on to the option's value, so the loop does not read it again as an argument of
            // its own.
            if (++i >= argc)
                return Usage("--seconds needs a number");
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an older error
            // would make a good number look bad.
            errno = 0;
            seconds = std::strtol(argv[i], &end, 10);
            // An end still at the start means no digits were read, as for an empty text; an end
            // short of the terminator means trailing characters. "10s" stops at the "s" and is
            // refused, while "0" is accepted.
            if (errno != 0 || end == argv[i] || *end != '\0' || seconds < 0)
                return Usage("--seconds needs a whole number of seconds");
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (path.empty()) {
            path = arg;
        } else {
            return Usage("only one configuration file");
        }
    }
    if (path.empty())
        return Usage("no configuration file");

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tarvik-sim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<SimServerConfig> servers;
    std::string error;
    if (!ParseConfig(text.str(), servers, error)) {
        std::fprintf(stderr, "tarvik-sim: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }

    // Block the stop signals before the serving thread exists, so only the
    // wait below ever takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them. A stop signal that arrives during
    // start-up stays pending and ends the wait below at once, after the ports were printed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Simulator sim;
    if (!sim.Start(servers, error)) {
        std::fprintf(stderr, "tarvik-sim: %s\n", error.c_str());
        return 1;
    }
    // The loop pairs ports[i] with servers[i], so both must be in configuration order.
    const auto ports = sim.Ports();
    std::string out = json ? "[" : "";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const std::string kind = KindName(servers[i].kind);
        if (json)
            out += (i ? ", " : "") + std::string("{\"kind\": \"") + kind + "\", \"port\": " + std::to_string(ports[i])
                + "}";
        else
            out += kind + " " + std::to_string(ports[i]) + "\n";
    }
    if (json)
        out += "]\n";
    std::fputs(out.c_str(), stdout);
    // Output to a pipe or file is usually held in a buffer; without the flush a waiting script
    // would see no ports until the program ends.
    std::fflush(stdout);

    if (seconds < 0) {
        int sig = 0;
        // sigwait returns an error number instead of a signal, so the loop repeats until a stop
        // signal was really taken.
        while (sigwait(&stopSignals, &sig) != 0) { }
    } else {
        timespec limit{seconds, 0};
        // Reaching the limit gives EAGAIN and a stop signal gives its number; both end the loop.
        // Only an interruption by some other handled signal repeats the wait. With --seconds 0 the
        // call just polls.
        while (sigtimedwait(&stopSignals, nullptr, &limit) < 0 && errno == EINTR) { }
    }
    sim.Stop();
    return 0;
}
