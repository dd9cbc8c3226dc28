/*
 * Carries a war's result through an archive and words it from the two frag counts, where 0 to 0
 * counts as a Tie.
 */
#include "data/clan_war.h"

namespace tarvik {

void ClanWar::Serialize(Archive& ar)
{
    ar.String(m_strEnemy);
    ar.Int(m_nEnemyFrags);
    ar.Int(m_nHomeFrags);
    ar.String(m_strGameType);
    ar.String(m_strComment);
    ar.String(m_strSetting);
    ar.String(m_strLevel);
}

const char* ClanWar::ResultText() const
{
    if (m_nHomeFrags > m_nEnemyFrags)
        return "Victory";
    if (m_nHomeFrags == m_nEnemyFrags)
        return "Tie";
    return "Lost";
}

} // namespace tarvik
