/*
 * Carries a bookmark's name and then its address through an archive, the same order for storing
 * and loading.
 */
#pragma once
// One web bookmark.

#include "platform/archive.h"

#include <string>

namespace tarvik {

class ClanLink {
public:
    std::string m_strName = "Web Name";
    std::string m_strUrl = "http://";

    void Serialize(Archive& ar)
    {
        ar.String(m_strName);
        ar.String(m_strUrl);
    }
    bool operator==(const ClanLink&) const = default;
};

} // namespace tarvik
