// The window at size: the real main window, offscreen, showing, sorting and
// refreshing a category of simulated servers (those of bench_servers.h,
// served by a child process on 127.0.0.1), with a timer on the window's
// thread that measures the longest stall of its event loop.
//
//   build/bench/bench_window [--sizes 1000,20000] [--refreshes N] [--no-fixed] [--no-baselines]
//                            [--in-flight N] [--rate N] [--one-game]
//
// --in-flight and --rate set Refresh/ServersInFlight and
// Refresh/PacketsPerSecond for the refreshes (default: the defaults).
// --one-game makes every answering server a Quake server, as a list from a
// master of the category's game is (default: the mix of bench_servers.h).
//
// For each size it prints: showing the category (time, longest stall),
// sorting by ping, three refreshes with the default settings, one with the
// old fixed 64 servers in flight (time, longest stall, rows answered),
// resident memory after showing and after each refresh, and the time two
// simple paced baselines take to ask the same servers for their status:
//   paced-5ms:  a new server every 5 ms, 2 tries 1 s apart, given up 2 s
//               after its first request;
//   window-20:  20 servers in flight, a resend every 500 ms, 3 tries.
// The baselines ask for the status only (one round trip); the refresh also
// walks the Quake servers' rules and players. Figures only: nothing here
// passes or fails on a time.

#include "bench_servers.h"
#include "data/categories.h"
#include "data/clan_document.h"
#include "query/quake_protocol.h"
#include "query/quakeworld_protocol.h"
#include "refresh/refresh_settings.h"
#include "refresh/server_row_formatter.h"
#include "ui/base/command_ids.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/main_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The simulated servers in child processes (up to kPerChild each), so that
// their sockets count against no one process's descriptors.
struct ChildServers {
    static constexpr std::size_t kPerChild = 8000;
    std::vector<pid_t> pids;
    std::vector<std::uint16_t> ports;
    std::vector<sim::SimKind> kinds;

    bool Start(const std::vector<sim::SimServerConfig>& configs)
    {
        for (std::size_t first = 0; first < configs.size(); first += kPerChild) {
            const std::size_t last = std::min(configs.size(), first + kPerChild);
            if (!StartChild({configs.begin() + long(first), configs.begin() + long(last)}))
                return false;
        }
        for (const auto& c : configs)
            kinds.push_back(c.kind);
        return true;
    }

    bool StartChild(const std::vector<sim::SimServerConfig>& configs)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            close(fds[0]);
            sim::Simulator simulator;
            std::string error;
            if (!simulator.Start(configs, error)) {
                std::fprintf(stderr, "bench_window: %s\n", error.c_str());
                _exit(1);
            }
            const auto bound = simulator.Ports();
            const auto* bytes = reinterpret_cast<const char*>(bound.data());
            std::size_t left = bound.size() * sizeof(std::uint16_t);
            while (left > 0) {
                const ssize_t n = write(fds[1], bytes, left);
                if (n <= 0)
                    _exit(1);
                bytes += n;
                left -= std::size_t(n);
            }
            close(fds[1]);
            pause(); // until the parent ends it
            _exit(0);
        }
        pids.push_back(pid);
        close(fds[1]);
        const std::size_t base = ports.size();
        ports.resize(base + configs.size());
        auto* bytes = reinterpret_cast<char*>(ports.data() + base);
        std::size_t left = configs.size() * sizeof(std::uint16_t);
        while (left > 0) {
            const ssize_t n = read(fds[0], bytes, left);
            if (n <= 0) {
                close(fds[0]);
                return false;
            }
            bytes += n;
            left -= std::size_t(n);
        }
        close(fds[0]);
        return true;
    }
    ~ChildServers()
    {
        for (const pid_t pid : pids) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The longest gap between two ticks of a 1 ms timer on the window's thread,
// less the interval: how long the event loop was held.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_max = std::max(m_max, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void Reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_max = 0;
    }
    // Counts the time since the last tick too, for a phase that ends
    // inside a long call.
    double MaxMs() const
    {
        const qint64 open = m_clock.nsecsElapsed() - m_last;
        return std::max<double>(0.0, double(std::max(m_max, open)) / 1e6 - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_max = 0;
};

// Runs the window's event loop for ms (sleeping in it, not spinning, so
// the figures are the program's own).
void SpinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct RefreshFigures {
    double ms = 0;
    double stallMs = 0;
    int answered = 0;
    int timeouts = 0;
};

RefreshFigures Refresh(ui::MainWindow& frame, StallProbe& probe)
{
    ui::MainListView& view = *frame.MainList();
    QEventLoop loop;
    const auto connection = QObject::connect(&view, &ui::MainListView::refreshEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::minutes(10), &loop, &QEventLoop::quit);
    RefreshFigures f;
    probe.Reset();
    const auto started = Clock::now();
    frame.Pad()->Button(ui::IDC_REFRESH)->click();
    loop.exec();
    f.ms = Ms(started);
    f.stallMs = probe.MaxMs();
    QObject::disconnect(connection);
    SpinFor(100); // the rows of the last batch
    const auto& model = view.Model();
    for (int r = 0; r < model.rowCount(); ++r) {
        const auto name = model.CellText(r, kServerNameColumn);
        if (name == "TIMEOUT")
            ++f.timeouts;
        else if (model.CellText(r, kMapColumn) != "")
            ++f.answered;
    }
    return f;
}

// ---- the baselines: status requests only, one socket ----

struct Baseline {
    int startEveryMs = 0; // > 0: start a server at this pace ...
    int inFlight = 0; // ... or keep this many in flight
    int tries = 0;
    int resendMs = 0;
    int giveUpMs = 0;
};

struct BaselineResult {
    double ms = 0;
    int answered = 0;
};

BaselineResult RunBaseline(const ChildServers& servers, const Baseline& b)
{
    BaselineResult out;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return out;
    int size = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const std::size_t n = servers.ports.size();
    std::vector<std::string> request(n);
    std::vector<int> slotOfPort(65536, -1);
    for (std::size_t i = 0; i < n; ++i) {
        switch (servers.kinds[i]) {
        case sim::SimKind::Quake: request[i] = ServerInfoRequest(false); break;
        case sim::SimKind::Hexen2: request[i] = ServerInfoRequest(true); break;
        default: request[i] = QuakeWorldStatusRequest(); break;
        }
        slotOfPort[servers.ports[i]] = int(i);
    }
    struct State {
        double firstSend = -1, lastSend = -1;
        int tries = 0;
        bool done = false;
    };
    std::vector<State> state(n);
    std::deque<std::size_t> waiting;
    const auto started = Clock::now();
    auto send = [&](std::size_t i, double now) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(servers.ports[i]);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, request[i].data(), request[i].size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (state[i].firstSend < 0)
            state[i].firstSend = now;
        state[i].lastSend = now;
        ++state[i].tries;
    };
    std::size_t next = 0, decided = 0;
    std::vector<std::size_t> open;
    char buffer[65536];
    while (decided < n && Ms(started) < 600000) {
        const double now = Ms(started);
        // Start servers.
        if (b.startEveryMs > 0) {
            while (next < n && double(next) * b.startEveryMs <= now) {
                send(next, now);
                open.push_back(next++);
            }
        } else {
            while (next < n && int(open.size()) < b.inFlight) {
                send(next, now);
                open.push_back(next++);
            }
        }
        // Resends and give-ups.
        for (std::size_t k = 0; k < open.size();) {
            State& s = state[open[k]];
            if (!s.done && now - s.firstSend >= b.giveUpMs) {
                s.done = true;
                ++decided;
            } else if (!s.done && s.tries < b.tries && now - s.lastSend >= b.resendMs) {
                send(open[k], now);
            }
            if (s.done) {
                open[k] = open.back();
                open.pop_back();
            } else {
                ++k;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1) > 0) {
            for (;;) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t got =
                    recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
                if (got < 0)
                    break;
                const int i = slotOfPort[ntohs(from.sin_port)];
                if (i >= 0 && !state[std::size_t(i)].done && state[std::size_t(i)].tries > 0) {
                    state[std::size_t(i)].done = true;
                    ++decided;
                    ++out.answered;
                    auto it = std::find(open.begin(), open.end(), std::size_t(i));
                    if (it != open.end()) {
                        *it = open.back();
                        open.pop_back();
                    }
                }
            }
        }
    }
    out.ms = Ms(started);
    close(fd);
    return out;
}

// The big list as the masters give it: a few players and rules each.
bool Big(int count)
{
    return count > 5000;
}

struct Options {
    int refreshes = 3;
    bool fixed = true;
    bool baselines = true;
    bool oneGame = false; // every answering server a Quake one, as the category says
    int inFlight = 0; // 0: the default setting
    int rate = 0;
};

void RunSize(const ChildServers& servers, const Options& options)
{
    const int count = int(servers.ports.size());
    const bool big = Big(count);
    std::printf("== %d servers (%s players and rules each%s)\n", count, big ? "2 / 4" : "8 / 15",
                options.oneGame ? "; every answering one a Quake server" : "");

    QTemporaryDir quakeDir;
    ClanDocument doc;
    doc.m_strQuakeDir = quakeDir.path().toStdString();
    auto& list = doc.GetCategoryList(IDS_QUAKE_EUROPE);
    for (int i = 0; i < count; ++i) {
        ClanServer s;
        s.m_strName = "stored " + std::to_string(i);
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(servers.ports[std::size_t(i)]);
        list.AddServer(s);
    }
    if (options.inFlight > 0 || options.rate > 0) {
        RefreshSettings chosen = RefreshSettings::Load();
        if (options.inFlight > 0)
            chosen.serversInFlight = options.inFlight;
        if (options.rate > 0)
            chosen.packetsPerSecond = options.rate;
        chosen.Save();
    }
    ui::MainWindow frame(&doc, false);
    frame.resize(1280, 900);
    frame.show();
    SpinFor(200);
    StallProbe probe;
    SpinFor(50);

    probe.Reset();
    auto started = Clock::now();
    frame.SetViewMode(IDS_QUAKE_EUROPE);
    QApplication::processEvents();
    std::printf("show:     %8.0f ms, longest stall %6.0f ms, %d rows, %.0f MB resident\n", Ms(started), probe.MaxMs(),
                frame.MainList()->Model().rowCount(), ResidentMb());

    probe.Reset();
    started = Clock::now();
    emit frame.MainList()->header()->sectionClicked(kPingColumn);
    QApplication::processEvents();
    std::printf("sort:     %8.0f ms, longest stall %6.0f ms\n", Ms(started), probe.MaxMs());

    for (int round = 1; round <= options.refreshes; ++round) {
        const RefreshFigures f = Refresh(frame, probe);
        std::printf("refresh %d: %7.0f ms, longest stall %6.0f ms, %d answered, %d TIMEOUT, %.0f MB resident\n", round,
                    f.ms, f.stallMs, f.answered, f.timeouts, ResidentMb());
    }
    if (options.fixed) {
        const RefreshSettings defaults = RefreshSettings::Load();
        RefreshSettings old = defaults;
        old.serversInFlight = 64;
        old.Save();
        const RefreshFigures fixed = Refresh(frame, probe);
        std::printf("refresh, 64 in flight: %7.0f ms, longest stall %6.0f ms, %d answered\n", fixed.ms, fixed.stallMs,
                    fixed.answered);
        defaults.Save();
    }
    doc.SetModifiedFlag(false);

    if (options.baselines) {
        const BaselineResult a = RunBaseline(servers, {5, 0, 2, 1000, 2000});
        std::printf("baseline paced-5ms: %7.0f ms, %d answered\n", a.ms, a.answered);
        const BaselineResult b = RunBaseline(servers, {0, 20, 3, 500, 1500});
        std::printf("baseline window-20: %7.0f ms, %d answered\n", b.ms, b.answered);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes{1000, 20000};
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::string list = argv[++i];
            for (std::size_t p = 0; p < list.size();) {
                const std::size_t comma = list.find(',', p);
                sizes.push_back(std::atoi(list.substr(p, comma - p).c_str()));
                p = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (arg == "--refreshes" && i + 1 < argc) {
            options.refreshes = std::atoi(argv[++i]);
        } else if (arg == "--no-fixed") {
            options.fixed = false;
        } else if (arg == "--in-flight" && i + 1 < argc) {
            options.inFlight = std::atoi(argv[++i]);
        } else if (arg == "--rate" && i + 1 < argc) {
            options.rate = std::atoi(argv[++i]);
        } else if (arg == "--one-game") {
            options.oneGame = true;
        } else if (arg == "--no-baselines") {
            options.baselines = false;
        } else {
            std::fprintf(stderr,
                         "usage: bench_window [--sizes N,M] [--refreshes N] [--in-flight N] [--rate N] [--no-fixed] "
                         "[--no-baselines] [--one-game]\n");
            return 2;
        }
    }
    // Offscreen, and settings in a scratch folder: the user's own are never
    // read or written.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", config.path().toUtf8().constData(), 1);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The servers' processes are forked before the application starts
    // threads of its own.
    std::vector<std::unique_ptr<ChildServers>> servers;
    for (int count : sizes) {
        servers.push_back(std::make_unique<ChildServers>());
        auto configs = bench::BenchServers(count, Big(count) ? 2 : 8, Big(count) ? 4 : 15);
        // A list as a master gives it: every answering server speaks the
        // game of the category (Quake), the silent tenth stays.
        if (options.oneGame)
            for (auto& c : configs)
                if (c.kind != sim::SimKind::Silent)
                    c.kind = sim::SimKind::Quake;
        if (!servers.back()->Start(configs)) {
            std::fprintf(stderr, "bench_window: the simulated servers did not start\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    for (const auto& s : servers)
        RunSize(*s, options);
    return 0;
}
