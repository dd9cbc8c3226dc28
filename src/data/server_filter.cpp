/*
 * Decides for one server at a time whether the list shows it. Matches goes through the switches
 * first, then the ping, game, mod and country choices, and last the text search; the first test
 * that fails hides the server. The chooser's entries and the mod test both read a server's rules
 * through ModOf, so a chosen entry finds the servers it came from. Load and Store carry the
 * choices between runs.
 */
#include "data/server_filter.h"

#include "data/clan_server.h"
#include "data/quake_text.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <set>

namespace tarvik {

namespace {

const char* const kSection = "Filter";

bool Answered(const ClanServer& s)
{
    return s.m_strName != "TIMEOUT" && s.m_strName != "DOWN";
}

// Rules are "name=value" texts and the first match wins. The "=" is part of the key, so "game"
// does not match the rule "gamedir=ctf".
std::string RuleValue(const ClanServer& server, const std::string& name)
{
    const std::string key = name + "=";
    for (const std::string& rule : server.m_rules) {
        if (rule.size() >= key.size() && EqualNoCase(rule.substr(0, key.size()), key))
            return rule.substr(key.size());
    }
    return {};
}

// Only the haystack is lowered here, so a needle passed with capitals would miss its match.
bool ContainsNoCase(const std::string& haystack, const std::string& lowerNeedle)
{
    return LowerCase(haystack).find(lowerNeedle) != std::string::npos;
}

} // namespace

std::string ModOf(const ClanServer& server)
{
    // A name whose value is empty or blank is passed over: with the rules "*gamedir=" and
    // "game=ctf" the mod is "ctf".
    for (const char* name : {"*gamedir", "gamedir", "game", "gametype"}) {
        std::string value = Trimmed(ReadableText(RuleValue(server, name)));
        if (!value.empty())
            return value;
    }
    return {};
}

bool SearchMatches(const ClanServer& server, const std::string& search)
{
    if (search.empty())
        return true;
    const std::string needle = LowerCase(search);
    // IP and port are joined by a colon, so a search for ":27500" finds servers by their port.
    if (ContainsNoCase(ReadableText(server.m_strName), needle) || ContainsNoCase(ReadableText(server.m_strMap), needle)
        || ContainsNoCase(server.m_strIP + ":" + server.m_strPort, needle)
        || ContainsNoCase(server.m_strAddress, needle))
        return true;
    return std::any_of(server.m_players.begin(), server.m_players.end(),
                       [&](const ClanMember& p) { return ContainsNoCase(ReadableText(p.m_strName), needle); });
}

std::vector<std::string> ModsOf(const std::vector<ClanServer>& servers)
{
    // Names are compared byte for byte, so "CTF" and "ctf" are two entries.
    std::set<std::string> mods;
    for (const ClanServer& s : servers) {
        std::string mod = ModOf(s);
        if (!mod.empty())
            mods.insert(std::move(mod));
    }
    return {mods.begin(), mods.end()};
}

bool ServerFilter::Active() const
{
    // A search of blanks alone does not count, because Matches trims it to nothing as well.
    return !Trimmed(search).empty() || hideEmpty || hideFull || hideNoAnswer || maxPing > 0 || game != 0 || !mod.empty()
        || !country.empty();
}

bool ServerFilter::Matches(const ClanServer& server, const std::string& serverCountry) const
{
    const bool answered = Answered(server);
    if (hideNoAnswer && !answered)
        return false;
    // A server never asked (or silent) has no player counts: only the
    // no-answer switch hides it, the others say nothing about it.
    if (answered && server.m_nMaxPlayers > 0) {
        if (hideEmpty && server.m_nPlayers == 0)
            return false;
        if (hideFull && server.m_nPlayers >= server.m_nMaxPlayers)
            return false;
    }
    // A ping limit also hides servers without an answer. The limit itself still passes: with 100,
    // a ping of 100 stays and 101 goes.
    if (maxPing > 0 && (!answered || server.m_nPing > maxPing))
        return false;
    if (game != 0 && server.GameKindOfPort() != game)
        return false;
    if (!mod.empty() && !EqualNoCase(ModOf(server), mod))
        return false;
    if (!country.empty()) {
        if (country == "--" ? !serverCountry.empty() : !EqualNoCase(serverCountry, country))
            return false;
    }
    return SearchMatches(server, Trimmed(search));
}

ServerFilter ServerFilter::Load()
{
    ServerFilter f;
    f.search = SettingsStore::GetString(kSection, "Search");
    f.hideEmpty = SettingsStore::GetInt(kSection, "HideEmpty", 0) != 0;
    f.hideFull = SettingsStore::GetInt(kSection, "HideFull", 0) != 0;
    f.hideNoAnswer = SettingsStore::GetInt(kSection, "HideNoAnswer", 0) != 0;
    // A stored -5 becomes 0, which means no limit, and 12000 becomes 9999.
    f.maxPing = std::clamp(SettingsStore::GetInt(kSection, "MaxPing", 0), 0, 9999);
    f.game = SettingsStore::GetInt(kSection, "Game", 0);
    if (f.game != GAME_QUAKE && f.game != GAME_QUAKEWORLD && f.game != GAME_HEXEN2)
        f.game = 0;
    f.mod = SettingsStore::GetString(kSection, "Mod");
    f.country = SettingsStore::GetString(kSection, "Country");
    return f;
}

void ServerFilter::Store() const
{
    SettingsStore::WriteString(kSection, "Search", search);
    SettingsStore::WriteInt(kSection, "HideEmpty", hideEmpty ? 1 : 0);
    SettingsStore::WriteInt(kSection, "HideFull", hideFull ? 1 : 0);
    SettingsStore::WriteInt(kSection, "HideNoAnswer", hideNoAnswer ? 1 : 0);
    SettingsStore::WriteInt(kSection, "MaxPing", maxPing);
    SettingsStore::WriteInt(kSection, "Game", game);
    SettingsStore::WriteString(kSection, "Mod", mod);
    SettingsStore::WriteString(kSection, "Country", country);
}

} // namespace tarvik
