#pragma once
// One game server and the result of its last status query.

#include "data/clan_member.h"
#include "platform/archive.h"

#include <string>
#include <vector>

namespace tarvik {

// Game kinds.
enum GameKind { GAME_NONE = 0, GAME_QUAKE = 1, GAME_QUAKEWORLD = 2, GAME_QW_MASTER = 4, GAME_HEXEN2 = 5 };

class ClanServer {
public:
    int m_nSortColumn = 0; // not stored
    std::vector<std::string> m_rules; // not stored: "name=value"
    int m_nPlayers = 0; // not stored
    int m_nMaxPlayers = 0; // not stored
    int m_nPing = 9999; // not stored: 9999 = never measured
    // Not stored: the query kind it last answered (1, 2, 5), kQueryKindSilent
    // when it last answered none, 0 when never asked.
    int m_nQueryKind = 0;
    static constexpr int kQueryKindSilent = -1;
    std::string m_strPort = "26000";
    std::string m_strSpare1;
    std::string m_strName = "Server"; // or "DOWN" / "TIMEOUT" after a failed query
    std::string m_strAddress; // host name
    std::string m_strIP = "0.0.0.0";
    std::string m_strLocation;
    std::string m_strMap;
    std::string m_strPlayers; // "%d/%d"
    std::string m_strSpare2;
    std::vector<ClanMember> m_players; // not stored

    void Serialize(Archive& ar);

    // The game kind by the port text, compared byte-wise as text.
    int GameKindOfPort() const;
    // A copy without the players and rules (which may be long).
    ClanServer WithoutPlayersAndRules() const;
    // Some player's lower-cased name contains text (already lower-cased and
    // trimmed), as bytes or in its readable form (data/quake_text.h).
    bool HasPlayerLike(const std::string& text) const;
    // Name (as bytes or in its readable form) or host name contains text
    // (lower-cased and trimmed here); false when either is empty.
    bool NameOrAddressContains(const std::string& text) const;
    // Same IP and port texts, exactly.
    bool SameEndpoint(const ClanServer& other) const;

    bool operator==(const ClanServer&) const = default;
};

// Text helpers shared by the record searches.
std::string LowerCase(std::string text);
std::string Trimmed(const std::string& text);
bool EqualNoCase(const std::string& a, const std::string& b);

} // namespace tarvik
