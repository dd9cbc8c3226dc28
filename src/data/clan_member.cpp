/*
 * Carries a member's stored fields through an archive and orders the players of a query result by
 * a selectable key.
 */
#include "data/clan_member.h"

#include "data/colour_name.h"

#include <cstring>

namespace tarvik {

void ClanMember::Serialize(Archive& ar)
{
    ar.String(m_strConnection);
    ar.String(m_strEmail);
    ar.String(m_strName);
    ar.String(m_strRank);
    ar.String(m_strRealName);
    ar.String(m_strComment);
    ar.String(m_strWebUrl);
    ar.Int(m_nBottomColor);
    ar.Int(m_nTopColor);
    ar.String(m_strSkin);
}

// The key comes from the left record alone, so records sorted together must share one.
bool ClanMember::PlayerLess(const ClanMember& other) const
{
    switch (m_nSortKey) {
    case 1: return m_strName < other.m_strName; // std::string compares bytes as unsigned
    case 2: return m_nFrags > other.m_nFrags;
    case 3: return m_nPing < other.m_nPing;
    case 4: return m_nTime < other.m_nTime;
    // Names decide, not numbers: 13, 14 and 15 are all Blue and tie.
    case 5: return std::strcmp(ColourName(m_nTopColor), ColourName(other.m_nTopColor)) < 0;
    case 6: return std::strcmp(ColourName(m_nBottomColor), ColourName(other.m_nBottomColor)) < 0;
    default: return m_nNumber < other.m_nNumber;
    }
}

} // namespace tarvik
