/*
 * Carries a server's stored fields through an archive, derives its game kind from the port and
 * searches its texts. Both searches go through ContainsAsShown, which tries a name's own bytes
 * first and its readable form second. LowerCase and Trimmed prepare the texts that are compared.
 */
#include "data/clan_server.h"

#include "data/quake_text.h"

#include <algorithm>
#include <cctype>

namespace tarvik {

std::string LowerCase(std::string text)
{
    // Game names can hold bytes above 127; without the cast a negative char would be undefined for
    // tolower.
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    const char* ws = " \t\r\n\f\v";
    const auto b = text.find_first_not_of(ws);
    // Blank or empty text ends here; substr would throw with b at npos.
    if (b == std::string::npos)
        return {};
    const auto e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // Sizes go first, since std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void ClanServer::Serialize(Archive& ar)
{
    ar.String(m_strSpare1);
    ar.String(m_strIP);
    ar.String(m_strPort);
    ar.String(m_strName);
    ar.String(m_strAddress);
    ar.String(m_strLocation);
    ar.String(m_strMap);
    ar.String(m_strPlayers);
    ar.String(m_strSpare2);
}

ClanServer ClanServer::WithoutPlayersAndRules() const
{
    // Fields are copied one by one so the long vectors stay out; a new field must be added here or
    // the copy holds its default.
    ClanServer s;
    s.m_nSortColumn = m_nSortColumn;
    s.m_nPlayers = m_nPlayers;
    s.m_nMaxPlayers = m_nMaxPlayers;
    s.m_nPing = m_nPing;
    s.m_nQueryKind = m_nQueryKind;
    s.m_strPort = m_strPort;
    s.m_strSpare1 = m_strSpare1;
    s.m_strName = m_strName;
    s.m_strAddress = m_strAddress;
    s.m_strIP = m_strIP;
    s.m_strLocation = m_strLocation;
    s.m_strMap = m_strMap;
    s.m_strPlayers = m_strPlayers;
    s.m_strSpare2 = m_strSpare2;
    return s;
}

int ClanServer::GameKindOfPort() const
{
    const std::string& p = m_strPort;
    if (p == "27000")
        return GAME_QW_MASTER;
    if (p >= "26900" && p < "27000")
        return GAME_HEXEN2;
    // Text order, so "8000" passes too, while "27001" to "27499" fall through to none.
    if (p >= "27500")
        return GAME_QUAKEWORLD;
    if (p >= "26000" && p < "26800")
        return GAME_QUAKE;
    return GAME_NONE;
}

namespace {

// Names arrive in the game's character set: a gold "1" or a brown letter is
// found by the plain one typed in, and every match on the bytes as they are
// still holds.
bool ContainsAsShown(const std::string& name, const std::string& lowerNeedle, const std::string& readableNeedle)
{
    return LowerCase(name).find(lowerNeedle) != std::string::npos
        || LowerCase(ReadableText(name)).find(readableNeedle) != std::string::npos;
}

} // namespace

bool ClanServer::HasPlayerLike(const std::string& text) const
{
    const std::string readable = LowerCase(ReadableText(text));
    return std::any_of(m_players.begin(), m_players.end(),
                       [&](const ClanMember& m) { return ContainsAsShown(m.m_strName, text, readable); });
}

bool ClanServer::NameOrAddressContains(const std::string& text) const
{
    if (m_strName.empty() || m_strAddress.empty())
        return false;
    // Blank text leaves an empty needle, which matches any server that got past the check above.
    const std::string needle = Trimmed(LowerCase(text));
    // Readable form first, lower case second: a brown A, byte 193, turns into A and then a.
    const std::string readable = LowerCase(ReadableText(needle));
    return ContainsAsShown(m_strName, needle, readable) || LowerCase(m_strAddress).find(needle) != std::string::npos;
}

bool ClanServer::SameEndpoint(const ClanServer& other) const
{
    return m_strIP == other.m_strIP && m_strPort == other.m_strPort;
}

} // namespace tarvik
