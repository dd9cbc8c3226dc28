/*
 * Runs a self-contained demo: simulated game servers and masters on loopback, with a clan file, a
 * server list and settings of its own in a temporary folder. Start goes through fixed stages,
 * because each needs the one before: the servers report their ports, the masters list those ports,
 * the settings name the masters, and the files are written last. A stage that fails goes through
 * Fail, which undoes everything with Stop and keeps the error text. Stop also runs at the
 * beginning of Start and in the destructor, and copes with a session that is only partly built.
 */
#include "demo/demo_session.h"

#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <sys/prctl.h>

namespace tarvik {

namespace {

// A resource that cannot be opened gives an empty text, which Start and WriteFiles then report as
// a JSON parse error.
std::string ReadResource(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// The further categories a server may be placed in.
const std::map<std::string, int>& ListIds()
{
    // The keys are the names used in the "lists" arrays of the placement resource. WriteFiles
    // fails on a name that is not here, so a new category has to be added in both places.
    static const std::map<std::string, int> ids = {
        {"quake-america", IDS_QUAKE_AMERICA},
        {"quake-europe", IDS_QUAKE_EUROPE},
        {"quake-australia", IDS_QUAKE_AUSTRALIA},
        {"quake-ctf", IDS_QUAKE_CTF},
        {"qw-dm", IDS_QW_DEATHMATCH},
        {"qw-ctf", IDS_QW_CTF},
        {"qw-limbo", IDS_QW_LIMBO},
        {"tf", IDS_TEAM_FORTRESS},
        {"other-mod", IDS_OTHER_MOD},
        {"hexen2-dm", IDS_HEXEN2_DEATHMATCH},
        {"hexen2-ctf", IDS_HEXEN2_CTF},
        {"hexen2-limbo", IDS_HEXEN2_LIMBO},
        {"frequent", IDS_FREQUENT_SERVERS},
    };
    return ids;
}

// The main list of a kind; a silent server takes the kind its first further
// category names.
int MainList(const std::string& kind, const QJsonArray& lists)
{
    // A silent server gives no game itself: with "qw-dm" as its first category it goes to the
    // QuakeWorld list, with "hexen2-ctf" to Hexen II, and with "frequent" to Quake.
    std::string k = kind;
    if (k == "silent" && !lists.isEmpty()) {
        const std::string first = lists.first().toString().toStdString();
        k = first.rfind("qw", 0) == 0 || first == "tf" ? "quakeworld"
            : first.rfind("hexen2", 0) == 0            ? "hexen2"
                                                       : "quake";
    }
    if (k == "quakeworld")
        return IDS_QWORLD_SERVERS;
    if (k == "hexen2")
        return IDS_HEXEN2_SERVERS;
    // Other kinds land here too, among them a silent server without further categories.
    return IDS_QUAKE_SERVERS;
}

// Skin and comment are the same for all demo members; the rest comes from the arguments.
ClanMember Member(const char* nick, const char* rank, const char* real, const char* mail, const char* connection,
                  int top, int bottom)
{
    ClanMember m;
    m.m_strName = nick;
    m.m_strRank = rank;
    m.m_strRealName = real;
    m.m_strEmail = mail;
    m.m_strConnection = connection;
    m.m_nTopColor = top;
    m.m_nBottomColor = bottom;
    m.m_strSkin = "base";
    m.m_strComment = "Demo member";
    return m;
}

// The enemy's frags come before the home clan's: 60, 45 is a lost war and 41, 66 a won one.
ClanWar War(const char* enemy, int enemyFrags, int homeFrags, const char* type, const char* level, const char* setting,
            const char* comment)
{
    ClanWar w;
    w.m_strEnemy = enemy;
    w.m_nEnemyFrags = enemyFrags;
    w.m_nHomeFrags = homeFrags;
    w.m_strGameType = type;
    w.m_strLevel = level;
    w.m_strSetting = setting;
    w.m_strComment = comment;
    return w;
}

ClanLink Link(const char* name, const char* url)
{
    ClanLink l;
    l.m_strName = name;
    l.m_strUrl = url;
    return l;
}

} // namespace

// Replaces the whole contents of doc with the demo clan. quakeDir also decides where the server
// list is saved, since ServerListFilePath puts the file in the clan's Quake folder when that
// folder exists.
void FillDemoClan(ClanDocument& doc, const std::string& quakeDir)
{
    doc.ResetContents();
    doc.m_strClanName = "Tarvik Knights";
    doc.m_strClanWeb = "http://knights.example.org/";
    doc.m_strEmail = "ace@knights.example.org";
    // Loopback, so the demo clan's mail server is this machine.
    doc.m_strSmtpHost = "127.0.0.1";
    doc.m_strQuakeDir = quakeDir;
    doc.m_strHexenDir = quakeDir;
    doc.m_strQuakeCommand = "quake -nosound";
    doc.m_strQWCommand = "qwcl";
    doc.m_strHexenCommand = "glhexen2";
    doc.m_player = Member("[TK]Ace", "Clan Leader", "Arto Kallio", "ace@knights.example.org", "Cable", 4, 13);

    doc.AddMember(Member("Ace", "Clan Leader", "Arto Kallio", "ace@knights.example.org", "Cable", 4, 13));
    doc.AddMember(Member("Vortex", "Captain", "Veera Laine", "vortex@knights.example.org", "DSL", 13, 13));
    doc.AddMember(Member("Grim", "Veteran", "Gunnar Holm", "grim@knights.example.org", "ISDN", 0, 4));
    doc.AddMember(Member("Nyx", "Sniper", "Nina Virta", "nyx@knights.example.org", "Cable", 9, 1));
    doc.AddMember(Member("Blade", "Recruit", "Bruno Salo", "blade@knights.example.org", "Modem", 2, 2));
    doc.AddMember(Member("Moss", "Beginner", "Mikko Aho", "moss@knights.example.org", "ISDN", 6, 6));

    doc.AddWar(War("Deathbringers", 60, 45, "Team DM 4on4", "dm3", "timelimit 20", "Close until the last minute."));
    doc.AddWar(War("Ranger Corps", 32, 80, "Team DM 4on4", "e1m2", "timelimit 20", "Nyx held the quad room."));
    doc.AddWar(War("Shub Cult", 50, 50, "CTF 6on6", "ctf1", "capturelimit 8", "Draw on the last capture."));
    doc.AddWar(War("The Vores", 77, 12, "Duel", "aerowalk", "timelimit 10", "Rematch next month."));
    doc.AddWar(War("Nail Brothers", 41, 66, "Team DM 2on2", "dm6", "timelimit 15", "Clean win."));

    doc.AddLink(Link("Tarvik Knights home page", "http://knights.example.org/"));
    doc.AddLink(Link("QuakeWorld news", "https://www.quakeworld.nu/"));
    doc.AddLink(Link("Quake maps archive", "https://www.quaddicted.com/"));
    doc.AddLink(Link("Hexen II resources", "http://hexenworld.org/"));
    // This comes last, so the document counts as unmodified whatever the filling above did to the
    // flag.
    doc.SetModifiedFlag(false);
}

DemoSession::DemoSession() = default;

DemoSession::~DemoSession()
{
    Stop();
}

std::string DemoSession::SimulatorConfig()
{
    return ReadResource(":/demo/servers.json");
}

std::string DemoSession::Placement()
{
    return ReadResource(":/demo/lists.json");
}

std::string DemoSession::FindSimulator()
{
    // The program's folder is known only while an application object exists; without one just PATH
    // is searched. An empty result means that no simulator was found.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!dir.isEmpty()) {
        for (const QString& candidate : {dir + "/tarvik-sim", dir + "/tools/sim/tarvik-sim"})
            if (QFileInfo(candidate).isExecutable())
                return candidate.toStdString();
    }
    return QStandardPaths::findExecutable("tarvik-sim").toStdString();
}

bool DemoSession::Running() const
{
    // Only the game servers' process is looked at, not the one running the masters.
    return m_sim && m_sim->state() == QProcess::Running;
}

std::vector<std::string> DemoSession::Masters() const
{
    // The order is that of the configuration StartMasters writes: QuakeWorld, Quake, Hexen II.
    // Start picks them by position. The list is empty while no masters run.
    std::vector<std::string> masters;
    for (std::uint16_t port : m_masterPorts)
        masters.push_back("127.0.0.1:" + std::to_string(port));
    return masters;
}

std::string DemoSession::DataDir() const
{
    // The path getters give an empty text while there is no temporary folder. They only compose
    // names and do not tell whether the file has been written.
    return m_dir ? m_dir->filePath("data").toStdString() : std::string();
}

std::string DemoSession::ClanFile() const
{
    return m_dir ? m_dir->filePath("data/Tarvik Knights.cla").toStdString() : std::string();
}

std::string DemoSession::ServerListFile() const
{
    // This has to be the path ServerListFilePath builds from the demo clan's Quake folder, because
    // WriteFiles checks here that the save succeeded.
    return m_dir ? m_dir->filePath("data/tkservers.dat").toStdString() : std::string();
}

std::string DemoSession::SettingsFile() const
{
    return m_dir ? m_dir->filePath("Tarvik.conf").toStdString() : std::string();
}

bool DemoSession::Fail(const std::string& error)
{
    // Stop comes first and the error is stored after it. Callers build their message before the
    // call, so it can still quote a process that Stop is about to destroy. The false returned lets
    // them write "return Fail(...)".
    Stop();
    m_error = error;
    return false;
}

bool DemoSession::Start(const std::string& simulator)
{
    // Ends an earlier session first, so starting twice leaves no processes or folder behind.
    Stop();
    m_error.clear();
    const std::string program = simulator.empty() ? FindSimulator() : simulator;
    if (program.empty())
        return Fail("tarvik-sim was not found next to the program or on PATH");

    const std::string config = SimulatorConfig();
    QJsonParseError parse{};
    // A missing "servers" key or one of the wrong type gives an empty array, which the check below
    // treats like damaged JSON.
    const QJsonArray servers =
        QJsonDocument::fromJson(QByteArray::fromStdString(config), &parse).object().value("servers").toArray();
    if (parse.error != QJsonParseError::NoError || servers.isEmpty())
        return Fail("the demo's server configuration is missing or damaged");

    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tarvik-demo-XXXXXX");
    // The "data" folder must exist before WriteFiles runs: without it ServerListFilePath would
    // fall back to the user's own server list, and the demo would be saved over that.
    if (!m_dir->isValid() || !QDir(m_dir->path()).mkpath("data"))
        return Fail("cannot make a temporary folder for the demo");
    const QString configPath = m_dir->filePath("servers.json");
    QFile out(configPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(config.data(), qint64(config.size())) != qint64(config.size()))
        return Fail("cannot write " + configPath.toStdString());
    // Closing flushes the buffered text to disk before the simulator is started and reads it.
    out.close();

    m_servers.clear();
    // The records keep the order of the configuration, since ports are later matched to servers by
    // position. Names become Latin-1, one byte per character, so the game's high characters
    // survive: U+00C1 becomes byte 193. The port stays 0 until the simulator has reported it.
    for (const auto& v : servers) {
        const QJsonObject s = v.toObject();
        m_servers.push_back({s.value("kind").toString("quake").toStdString(),
                             0,
                             s.value("name").toString("Simulated Server").toLatin1().toStdString(),
                             {}});
    }
    std::vector<std::uint16_t> ports;
    if (!StartSimulator(m_sim, program, configPath.toStdString(), int(m_servers.size()), ports))
        return false;
    // On success StartSimulator has delivered exactly one port per server, so i is in range for
    // both lists.
    for (std::size_t i = 0; i < ports.size(); ++i)
        m_servers[i].port = ports[i];
    // The masters can start only now, because their lists contain the ports just filled in.
    if (!StartMasters(program))
        return false;

    // The switch has to come before the writes below and before WriteFiles, where
    // SaveServerListFile notes its path in the store. Otherwise the user's own settings would
    // point at the demo. The flag set next makes Stop switch back, also when a later stage fails.
    SettingsStore::UseFile(SettingsFile());
    m_settingsSwitched = true;
    // Nothing in the demo reaches beyond this machine: the web and news
    // hosts are a closed port on loopback.
    for (const char* key : {"ListFileHost", "QuakeListHost", "QuakeWorldListHost", "NewsHost"})
        SettingsStore::WriteString("Internet", key, "127.0.0.1:9");
    // "Get Latest Server List" asks the simulated masters.
    const std::vector<std::string> masters = Masters();
    // The positions follow the order of the masters in StartMasters; changing one means changing
    // the other.
    SettingsStore::WriteString("Internet", "QuakeWorldMasters", masters.at(0));
    SettingsStore::WriteString("Internet", "QuakeMasters", masters.at(1));
    SettingsStore::WriteString("Internet", "HexenIIMasters", masters.at(2));
    for (const char* key : {"QuakeWorldListSource", "QuakeListSource", "HexenIIListSource"})
        SettingsStore::WriteString("Internet", key, "masters");
    SettingsStore::WriteInt("Internet", "MasterTimeout", 1500);
    // A demo buddy: Wraith joins "QW Deathmatch Pub" after its first answer,
    // so the second refresh of its list announces him (the clan's members
    // count as buddies too).
    SettingsStore::WriteString("Buddies", "Names", "Wraith");
    if (!WriteFiles())
        return false;
    return true;
}

bool DemoSession::StartMasters(const std::string& program)
{
    // One master per game, listing that game's demo servers (QuakeWorld's
    // also the silent ones, as a real master lists servers that went away).
    QJsonArray qw, quake, hexen;
    // Servers of a kind not named here are listed by no master.
    for (const DemoServer& s : m_servers) {
        const QString entry = QStringLiteral("127.0.0.1:%1").arg(s.port);
        if (s.kind == "quakeworld" || s.kind == "silent")
            qw.append(entry);
        else if (s.kind == "quake")
            quake.append(entry);
        else if (s.kind == "hexen2")
            hexen.append(entry);
    }
    auto master = [](const char* kind, const QJsonArray& list) {
        return QJsonObject{{"kind", kind}, {"listOwn", false}, {"list", list}};
    };
    // The order of the three entries fixes which port belongs to which game, as the ports are read
    // back in the same order. Hexen II uses the same master kind as QuakeWorld.
    const QJsonObject config{
        {"servers", QJsonArray{master("qwmaster", qw), master("dpmaster", quake), master("qwmaster", hexen)}}};
    const QString path = m_dir->filePath("masters.json");
    QFile out(path);
    const QByteArray bytes = QJsonDocument(config).toJson();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return Fail("cannot write " + path.toStdString());
    out.close();
    // The count has to equal the number of entries above; with a larger one the start would wait
    // for lines that do not come.
    return StartSimulator(m_masters, program, path.toStdString(), 3, m_masterPorts);
}

bool DemoSession::StartSimulator(std::unique_ptr<QProcess>& process, const std::string& program,
                                 const std::string& config, int count, std::vector<std::uint16_t>& ports)
{
    // The process is stored in the caller's member before it is started, so that Fail, through
    // Stop, can end and delete it on every error path below. After such a Fail the pointer sim is
    // dangling.
    process = std::make_unique<QProcess>();
    QProcess* sim = process.get();
    sim->setProgram(QString::fromStdString(program));
    sim->setArguments({QString::fromStdString(config)});
    // The simulator goes when this process goes, even after a crash.
    sim->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    sim->start(QIODevice::ReadOnly);
    if (!sim->waitForStarted(5000))
        return Fail("cannot start " + program + ": " + sim->errorString().toStdString());

    // One line "KIND PORT" per server once every server is bound.
    QByteArray text;
    // One limit for all the output: each wait gets only what is left of the ten seconds, so a
    // simulator that prints slowly cannot extend it.
    const QDeadlineTimer deadline(10000);
    while (text.count('\n') < count) {
        if (!sim->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // The wait also fails when the process has exited, and then its error output says more
            // than a timeout would.
            const std::string why = sim->state() == QProcess::Running
                ? "did not report its ports within 10 seconds"
                : "ended: " + sim->readAllStandardError().trimmed().toStdString();
            return Fail("tarvik-sim " + why);
        }
        // Output may arrive in pieces that end in the middle of a line, so it is collected and
        // only line ends are counted.
        text += sim->readAllStandardOutput();
        if (deadline.hasExpired() && text.count('\n') < count)
            return Fail("tarvik-sim did not report its ports within 10 seconds");
    }
    // With count line ends the split gives at least count + 1 pieces, the last being whatever
    // follows the final one, so every index below count exists.
    const QList<QByteArray> lines = text.split('\n');
    ports.clear();
    for (int i = 0; i < count; ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        bool ok = false;
        // ok stays false when the line does not have two parts. For "quake 27500" the port is
        // 27500; the word before it is not compared with the expected kind. The range check keeps
        // the conversion to 16 bits from cutting off digits.
        const uint port = parts.size() == 2 ? parts[1].toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535)
            return Fail("tarvik-sim printed an unexpected line: " + lines[i].toStdString());
        ports.push_back(std::uint16_t(port));
    }
    return true;
}

bool DemoSession::WriteFiles()
{
    QJsonParseError parse{};
    // Valid JSON without a "servers" object gives an empty placement: servers then appear only in
    // their main lists.
    const QJsonObject placement =
        QJsonDocument::fromJson(QByteArray::fromStdString(Placement()), &parse).object().value("servers").toObject();
    if (parse.error != QJsonParseError::NoError)
        return Fail("the demo's server placement is damaged");

    // This document exists only to write the two files; it is gone when the method returns.
    ClanDocument doc;
    FillDemoClan(doc, DataDir());
    for (DemoServer& s : m_servers) {
        // The name is turned back from Latin-1 into the text the placement uses as its key. A
        // server without an entry gets no location, no country and no further lists.
        const QJsonObject place = placement.value(QString::fromLatin1(s.name.c_str())).toObject();
        const QJsonArray lists = place.value("lists").toArray();
        ClanServer server;
        server.m_strName = s.name;
        server.m_strIP = "127.0.0.1";
        server.m_strPort = std::to_string(s.port);
        server.m_strAddress = "localhost";
        server.m_strLocation = place.value("location").toString().toLatin1().toStdString();
        // Kept in the session, not in the saved server, for CountryOverrides to hand out.
        s.country = place.value("country").toString().toStdString();
        doc.GetCategoryList(MainList(s.kind, lists)).AddServer(server);
        for (const auto& l : lists) {
            const auto id = ListIds().find(l.toString().toStdString());
            // An unknown category ends the start, so a misspelt name shows at once and no server
            // is silently left out.
            if (id == ListIds().end())
                return Fail("the demo's server placement names an unknown category: " + l.toString().toStdString());
            doc.GetCategoryList(id->second).AddServer(server);
        }
    }
    doc.SaveServerListFile();
    // SaveServerListFile returns no result, so the file itself is looked for. The folder is new,
    // so a file found here comes from this save.
    if (!QFileInfo::exists(QString::fromStdString(ServerListFile())))
        return Fail("cannot write " + ServerListFile());
    if (!doc.OnSaveDocument(ClanFile()))
        return Fail("cannot write " + ClanFile());
    return true;
}

std::map<std::string, std::string> DemoSession::CountryOverrides() const
{
    std::map<std::string, std::string> countries;
    // All demo servers share the loopback host, so only the port in the key tells them apart.
    // Servers without a port or a country are left out.
    for (const DemoServer& s : m_servers)
        if (s.port != 0 && !s.country.empty())
            countries["127.0.0.1:" + std::to_string(s.port)] = s.country;
    return countries;
}

void DemoSession::Stop()
{
    // Each process is asked to end and given three seconds, then killed. Empty pointers are
    // skipped, so Stop can be called at any stage and more than once.
    for (auto* process : {&m_sim, &m_masters}) {
        if (!*process)
            continue;
        if ((*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(3000)) {
                (*process)->kill();
                (*process)->waitForFinished(1000);
            }
        }
        process->reset();
    }
    m_masterPorts.clear();
    // Without the flag, a start that failed before the switch would also change the settings file
    // in use.
    if (m_settingsSwitched) {
        SettingsStore::UseFile("");
        m_settingsSwitched = false;
    }
    // The folder goes last, when no process uses it and the settings store has left its file.
    // QTemporaryDir deletes it with its contents, and the path getters give empty texts again.
    m_dir.reset();
}

} // namespace tarvik
