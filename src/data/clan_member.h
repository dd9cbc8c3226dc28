#pragma once
// One clan member; the same record carries one player of a query result.

#include "platform/archive.h"

#include <string>

namespace tarvik {

class ClanMember {
public:
    int m_nBottomColor = 0;
    int m_nTopColor = 0;
    std::string m_strSkin = "white";
    std::string m_strName = "NewPlayer";
    std::string m_strRealName;
    std::string m_strEmail;
    std::string m_strWebUrl = "http://";
    std::string m_strRank = "Beginner";
    std::string m_strComment;
    std::string m_strConnection = "ISDN";
    int m_nPing = 0; // not stored
    int m_nTime = 0; // not stored: seconds connected
    int m_nNumber = 0; // not stored: player slot
    std::string m_strSpare; // not stored
    int m_nSortKey = 2; // not stored: key of PlayerLess
    int m_nFrags = 0; // not stored

    void Serialize(Archive& ar);

    // The ordering of a server's players by this record's m_nSortKey:
    // 1 name, 2 frags (descending), 3 ping, 4 time, 5 top colour name,
    // 6 bottom colour name, otherwise slot number.
    bool PlayerLess(const ClanMember& other) const;

    bool operator==(const ClanMember&) const = default;
};

} // namespace tarvik
