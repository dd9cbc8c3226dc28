/*
 * Builds the configurations in memory and starts nothing; a caller hands the list to the
 * simulator. Every value follows from the server, player or rule index, so equal arguments give
 * equal lists, and with the same players and rules a shorter list is the beginning of a longer
 * one.
 */
#pragma once
// The simulated servers the refresh benchmarks ask: 40% Quake, 40%
// QuakeWorld, 10% Hexen II, 10% silent; 50 ms reply delay and 2% loss.

#include "simulator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvik::bench {

inline std::vector<sim::SimServerConfig> BenchServers(int count, int players = 8, int rules = 15)
{
    const sim::SimKind kinds[10] = {sim::SimKind::Quake,      sim::SimKind::Quake,      sim::SimKind::Quake,
                                    sim::SimKind::Quake,      sim::SimKind::QuakeWorld, sim::SimKind::QuakeWorld,
                                    sim::SimKind::QuakeWorld, sim::SimKind::QuakeWorld, sim::SimKind::Hexen2,
                                    sim::SimKind::Silent};
    std::vector<sim::SimServerConfig> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        sim::SimServerConfig c;
        // The kinds repeat every ten servers, so the mix is exact only for a multiple of ten: 20
        // servers give 8, 8, 2 and 2.
        c.kind = kinds[i % 10];
        c.name = std::string("Bench ") + sim::KindName(c.kind) + " " + std::to_string(i);
        c.map = "dm" + std::to_string(i % 6 + 1);
        c.maxPlayers = 16;
        c.delayMs = 50;
        c.lossRate = 0.02;
        // Differs from server to server but not from run to run.
        c.seed = unsigned(i + 1);
        for (int p = 0; p < players; ++p) {
            sim::SimPlayer pl;
            pl.number = p;
            pl.name = "player" + std::to_string(p);
            pl.top = p % 14;
            pl.bottom = (p * 3) % 14;
            pl.frags = p * 5 - 3;
            pl.time = 60 * (p + 1);
            pl.ping = 20 + p;
            // Servers 0 to 249 have 0 as the third number and server 250 starts 1; the last number
            // is the player's.
            pl.address = "10.0." + std::to_string(i / 250 % 256) + "." + std::to_string(p) + ":27001";
            c.players.push_back(pl);
        }
        for (int r = 0; r < rules; ++r) {
            char name[16];
            std::snprintf(name, sizeof name, "rule%02d", r);
            c.rules.emplace_back(name, "value " + std::to_string(r));
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace tarvik::bench
