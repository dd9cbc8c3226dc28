#include "launch/game_launcher.h"

#include "launch/game_config.h"
#include "platform/user_interface.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

GamePlan PlanLaunch(const ClanServer& server, const ClanDocument& doc)
{
    GamePlan plan;
    plan.kind = server.GameKindOfPort();
    std::string subfolder;
    switch (plan.kind) {
    case GAME_QUAKE:
        plan.directory = doc.m_strQuakeDir;
        plan.command = doc.m_strQuakeCommand;
        subfolder = "id1";
        plan.invalidDirectoryMessage = "The Quake Directory is Invalid!";
        plan.missingCommandMessage = "Missing Quake Command at Options.";
        break;
    case GAME_QUAKEWORLD:
        plan.directory = doc.m_strQuakeDir;
        plan.command = doc.m_strQWCommand;
        subfolder = "id1";
        plan.invalidDirectoryMessage = "The Quake Directory is Invalid!";
        plan.missingCommandMessage = "Missing QuakeWorld Command at Options.";
        break;
    case GAME_HEXEN2:
        plan.directory = doc.m_strHexenDir;
        plan.command = doc.m_strHexenCommand;
        subfolder = "data1";
        plan.invalidDirectoryMessage = "The Hexen2 Directory is Invalid!";
        plan.missingCommandMessage = "Missing Hexen2 Command at Options.";
        break;
    default: plan.kind = GAME_NONE; return plan;
    }
    plan.dataFolder = plan.directory;
    if (plan.dataFolder.empty() || plan.dataFolder.back() != '/')
        plan.dataFolder += '/';
    plan.dataFolder += subfolder;
    return plan;
}

std::vector<std::string> LaunchArguments(const std::string& command)
{
    // Latin-1 maps every byte to one character and back, so paths in any
    // encoding come through the split unchanged.
    const QStringList parts = QProcess::splitCommand(QString::fromLatin1(command.data(), qsizetype(command.size())));
    if (parts.isEmpty())
        return {};
    std::vector<std::string> out;
    out.reserve(std::size_t(parts.size()) + 2);
    for (const QString& part : parts)
        out.push_back(part.toLatin1().toStdString());
    // Appended as words rather than as text, so an unclosed quote in the
    // command cannot swallow them.
    out.push_back("+exec");
    out.push_back("tarvik.cfg");
    return out;
}

bool CanEnterDirectory(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

LaunchOutcome LaunchGame(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices)
{
    const GamePlan plan = PlanLaunch(server, doc);
    if (plan.kind == GAME_NONE)
        return LaunchOutcome::NotLaunchable;

    if (!CanEnterDirectory(plan.dataFolder)) {
        UI().MessageBox(plan.invalidDirectoryMessage, "Tarvik", MB_OK);
        return LaunchOutcome::InvalidDirectory;
    }
    std::vector<std::string> words = LaunchArguments(plan.command);
    if (words.empty()) {
        UI().MessageBox(plan.missingCommandMessage, "Tarvik", MB_OK);
        return LaunchOutcome::MissingCommand;
    }

    // The script's failure is reported inside; the game still starts and
    // finds an older script or none.
    WriteGameConfig(server, doc, choices);

    // An empty directory setting put the data folder at the root ("/id1"),
    // and the script with it; the game has to start where it can find both.
    const std::string workingDirectory = plan.directory.empty() ? std::string("/") : plan.directory;
    const std::string program = words.front();
    words.erase(words.begin());
    return UI().StartProgram(program, words, workingDirectory) ? LaunchOutcome::Started : LaunchOutcome::StartFailed;
}

} // namespace tarvik
