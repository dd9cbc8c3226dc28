/*
 * Picks the status picture of a server row by testing rules in a fixed order, the first match
 * winning. MemberNicknames prepares the names once for many servers, so the check itself need not
 * read the document; the overload taking a document prepares them on each call.
 */
#include "refresh/server_status.h"

#include "data/clan_document.h"
#include "query/result_format.h"

namespace tarvik {

std::vector<std::string> MemberNicknames(const ClanDocument& doc)
{
    std::vector<std::string> names;
    names.reserve(doc.m_members.size());
    for (const auto& m : doc.m_members)
        names.push_back(Trimmed(LowerCase(m.m_strName)));
    return names;
}

int ServerStatusPicture(const std::vector<std::string>& nicknames, const ClanServer& server)
{
    for (const auto& nick : nicknames)
        if (server.HasPlayerLike(nick))
            return kPictureMemberPlaying;
    if (server.m_strName == "TIMEOUT")
        return kPictureNoAnswer;
    if (server.m_nMaxPlayers <= 32 && server.m_nPlayers < 33) {
        if (server.m_nPing > 800)
            return kPictureNoAnswer;
        // The zero test keeps a 0/0 server from counting as full; with a ping of 50 it falls
        // through to quiet.
        if (server.m_nPlayers == server.m_nMaxPlayers && server.m_nMaxPlayers != 0)
            return kPictureFull;
        if (server.m_nPing > 10 && server.m_nPlayers < server.m_nMaxPlayers)
            return kPictureFreeSlot;
    }
    return kPictureQuiet;
}

int ServerStatusPicture(const ClanDocument& doc, const ClanServer& server)
{
    return ServerStatusPicture(MemberNicknames(doc), server);
}

} // namespace tarvik
