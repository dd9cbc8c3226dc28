#pragma once
// The player's game settings that go into the game's configuration script.

#include "platform/archive.h"

#include <string>

namespace tarvik {

class GameOption {
public:
    int m_nRate = 2500;
    int m_nPushLatency = 60; // written negated
    int m_bNoDelta = 0;
    int m_bPlayerPredict = 0;
    std::string m_strPassword; // QuakeWorld server password
    int m_bNoSkin = 0;
    int m_bShowEmail = 0;
    int m_bSpectator = 0;
    std::string m_strCustomConfig;
    int m_bNetGraph = 0;

    void Serialize(Archive& ar)
    {
        ar.Int(m_nRate);
        ar.Int(m_nPushLatency);
        ar.Int(m_bNoDelta);
        ar.Int(m_bPlayerPredict);
        ar.String(m_strPassword);
        ar.Int(m_bNoSkin);
        ar.Int(m_bShowEmail);
        ar.Int(m_bSpectator);
        ar.Int(m_bNetGraph);
        ar.String(m_strCustomConfig);
    }
    bool operator==(const GameOption&) const = default;
};

} // namespace tarvik
