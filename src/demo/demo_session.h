#pragma once
// DemoSession: everything `tarvik --demo` needs besides the window. It
// serves about sixty simulated Quake, QuakeWorld and Hexen II servers on
// 127.0.0.1 through a tarvik-sim child process and writes a demo clan file
// and a server-list file that puts those servers in the categories, all in
// a private temporary folder with a private settings file, so the user's
// own settings and files are never read or touched.
//
// Use (GUI thread, with a QCoreApplication/QApplication alive):
//
//     DemoSession demo;
//     if (!demo.Start()) { show demo.Error(); return 1; }
//     // the settings store now is demo.SettingsFile(): open the clan file
//     doc.OnOpenDocument(demo.ClanFile());   // reads the server lists too
//     ... run the window; it writes tkservers.dat into the demo folder ...
//     // after the window and the document have written their files:
//     demo.Stop();                            // or let the destructor do it
//
// While started, the settings store points at the private settings file
// (Internet hosts lead to a closed port on 127.0.0.1, so nothing in the demo
// goes beyond this machine); Stop() points it back at the user's store,
// stops the simulator (SIGTERM, then SIGKILL after 3 s) and removes the
// folder. The simulator also ends when this process dies (parent-death
// signal), so a crash leaves no server behind.
//
// The demo data lives in resources/demo: servers.json (the tarvik-sim
// configuration) and lists.json (each server's location, its country code
// and its further categories: quake-america, quake-europe, quake-australia,
// quake-ctf, qw-dm, qw-ctf, qw-limbo, tf, other-mod, hexen2-dm, hexen2-ctf,
// hexen2-limbo, frequent; every server is also in its kind's main list).
// The clan (members, wars, links) is built by FillDemoClan.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QProcess;
class QTemporaryDir;

namespace tarvik {

class ClanDocument;

struct DemoServer {
    std::string kind; // "quake", "quakeworld", "hexen2" or "silent"
    std::uint16_t port = 0;
    std::string name;
    std::string country; // ISO code from the demo data ("FI"); set by Start()
};

class DemoSession {
public:
    DemoSession();
    ~DemoSession(); // Stop()
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Prepares the folder and settings, starts the simulator (simulator: the
    // tarvik-sim program; empty: FindSimulator()), waits up to 10 s for its
    // ports and writes the clan file and the server-list file. False with
    // Error() set when something failed; nothing is left running then and
    // the settings store is the user's again.
    bool Start(const std::string& simulator = {});
    void Stop();
    bool Running() const;
    const std::string& Error() const { return m_error; }

    std::string ClanFile() const; // the demo clan file (.cla)
    std::string ServerListFile() const; // its tkservers.dat
    std::string SettingsFile() const; // the private settings store
    std::string DataDir() const; // the private data folder (also the Quake directory)
    // The simulated servers in configuration order, with their ports.
    const std::vector<DemoServer>& Servers() const { return m_servers; }
    // Every simulated server's country keyed "127.0.0.1:PORT", for
    // CountryLookup::SetFixed (query/country_lookup.h): the demo's servers
    // all sit on loopback, where no database knows a country.
    std::map<std::string, std::string> CountryOverrides() const;
    // The simulated master servers ("127.0.0.1:PORT") that "Get Latest
    // Server List" asks in the demo: QuakeWorld, Quake and Hexen II, each
    // listing the demo servers of its game.
    std::vector<std::string> Masters() const;

    // tarvik-sim next to the running program (also in its tools/sim/
    // folder, as in a build tree), else on PATH; empty when not found.
    static std::string FindSimulator();
    // The demo data, as stored in the program.
    static std::string SimulatorConfig();
    static std::string Placement();

private:
    bool Fail(const std::string& error);
    // Starts tarvik-sim on config into process and reads the count ports it
    // reports, in configuration order.
    bool StartSimulator(std::unique_ptr<QProcess>& process, const std::string& program, const std::string& config,
                        int count, std::vector<std::uint16_t>& ports);
    bool StartMasters(const std::string& program);
    bool WriteFiles();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_sim;
    std::unique_ptr<QProcess> m_masters;
    std::vector<std::uint16_t> m_masterPorts; // QuakeWorld, Quake (DarkPlaces), Hexen II
    std::vector<DemoServer> m_servers;
    std::string m_error;
    bool m_settingsSwitched = false;
};

// The demo clan: members with ranks and e-mail addresses, wars, links and
// the clan's details; quakeDir becomes its Quake and Hexen II directory.
void FillDemoClan(ClanDocument& doc, const std::string& quakeDir);

} // namespace tarvik
