#include "launch/game_config.h"

#include "platform/user_interface.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace tarvik {

namespace {

const char* const kUnableToMake = "Unable to make Tarvik.cfg File";

// Server addresses come from web pages and list files. The console splits
// commands at line breaks and at ';' outside quotes, so a crafted address
// could otherwise smuggle its own commands into the player's game. No real
// host name, address or port holds any of these bytes.
std::string ConsoleWord(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ';' || c == '"')
            continue;
        out += c;
    }
    return out;
}

std::string Flag(int value)
{
    return value ? "1" : "0";
}

// A password typed for one launch goes in quotes, so blanks survive and a
// ';' or line break cannot end the command.
std::string QuotedPassword(const std::string& typed)
{
    return "\"" + ConsoleWord(typed) + "\"";
}

} // namespace

int PasswordNeeds(const ClanServer& server)
{
    static const std::string key = "needpass=";
    for (const std::string& rule : server.m_rules) {
        if (rule.size() > key.size() && EqualNoCase(rule.substr(0, key.size()), key))
            return std::atoi(rule.c_str() + key.size()) & (NEEDS_PLAYER_PASSWORD | NEEDS_SPECTATOR_PASSWORD);
    }
    return 0;
}

bool LaunchNeedsPassword(const ClanServer& server, bool spectator)
{
    if (server.GameKindOfPort() != GAME_QUAKEWORLD)
        return false;
    return PasswordNeeds(server) & (spectator ? NEEDS_SPECTATOR_PASSWORD : NEEDS_PLAYER_PASSWORD);
}

std::string GameConfigPath(const ClanServer& server, const ClanDocument& doc)
{
    if (server.GameKindOfPort() == GAME_HEXEN2)
        return doc.m_strHexenDir + "/data1/tarvik.cfg";
    return doc.m_strQuakeDir + "/id1/tarvik.cfg";
}

std::string GameConfigText(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices)
{
    const ClanMember& player = doc.m_player;
    const GameOption& option = doc.m_gameOption;
    const std::string endpoint = ConsoleWord(server.m_strIP) + "::" + ConsoleWord(server.m_strPort);

    // Each command ends in CR LF; the text-mode writing the game's tools use
    // then turns every LF into CR LF, custom lines included.
    std::string lines;
    auto line = [&lines](const std::string& text) { lines += text + "\r\n"; };

    line("name \"" + player.m_strName + "\"");
    line("color " + std::to_string(player.m_nTopColor) + " " + std::to_string(player.m_nBottomColor));
    line(option.m_strCustomConfig);
    if (server.m_strPort >= "27000") {
        line("noskin " + Flag(option.m_bNoSkin));
        line("password " + (choices.password ? QuotedPassword(*choices.password) : option.m_strPassword));
        line("spectator " + Flag(choices.spectator || option.m_bSpectator));
        line("setinfo e-mail " + player.m_strEmail);
        line("skin " + player.m_strSkin);
        line("cl_nodelta " + Flag(option.m_bNoDelta));
        line("cl_PlayerPredict " + Flag(option.m_bPlayerPredict));
        line("rate " + std::to_string(option.m_nRate));
        line("pushlatency -" + std::to_string(option.m_nPushLatency));
        line("r_netgraph " + Flag(option.m_bNetGraph));
    }
    line("echo connect to " + endpoint);
    line("connect " + endpoint);

    std::string bytes;
    bytes.reserve(lines.size() + lines.size() / 8);
    for (const char c : lines) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

bool WriteGameConfigTo(const std::string& path, const ClanServer& server, const ClanDocument& doc,
                       const LaunchChoices& choices)
{
    const std::string bytes = GameConfigText(server, doc, choices);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool secret = (choices.password && !choices.password->empty()) || !doc.m_gameOption.m_strPassword.empty();
    if (secret)
        ::fchmod(fileno(f), S_IRUSR | S_IWUSR);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A full disk may only show when the buffer is flushed.
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

bool WriteGameConfig(const ClanServer& server, const ClanDocument& doc, const LaunchChoices& choices)
{
    if (WriteGameConfigTo(GameConfigPath(server, doc), server, doc, choices))
        return true;
    UI().MessageBox(kUnableToMake, "Tarvik", MB_OK);
    return false;
}

} // namespace tarvik
