#pragma once
// The result of one clan war.

#include "platform/archive.h"

#include <string>

namespace tarvik {

class ClanWar {
public:
    std::string m_strEnemy = "Enemy";
    int m_nEnemyFrags = 0;
    int m_nHomeFrags = 0;
    std::string m_strGameType;
    std::string m_strComment = "Comments about the clan war";
    std::string m_strLevel;
    std::string m_strSetting;
    int m_nNumber = 0; // not stored: given by the document

    void Serialize(Archive& ar);
    // "Victory", "Tie" or "Lost" from the own clan's side.
    const char* ResultText() const;
    // The same war: equal numbers.
    bool SameWar(const ClanWar& other) const { return m_nNumber == other.m_nNumber; }
};

} // namespace tarvik
