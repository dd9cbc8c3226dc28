#pragma once
// tarvik-sim: simulated Quake, QuakeWorld and Hexen II servers on 127.0.0.1,
// for tests, benchmarks and the GUI's demo mode. One Simulator serves any
// number of servers from one background thread (poll over all sockets).
// The configuration is described in sim_config.h, the answers in
// sim_replies.h and sim_masters.h.

#include "sim_config.h"
#include "sim_masters.h"
#include "sim_replies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::sim {

// Every request a server received, for tests that check what was sent when.
struct SimRequest {
    std::size_t server; // index into the configuration
    std::string bytes; // the datagram as received
    std::int64_t atMs; // milliseconds since Start
};

class Simulator {
public:
    Simulator();
    ~Simulator(); // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds every server on 127.0.0.1 and starts serving. False with a reason
    // when a port cannot be bound.
    bool Start(const std::vector<SimServerConfig>& servers, std::string& error);
    void Stop();

    // The bound port of each server, in configuration order (for a "closed"
    // server: a port that nothing listens on).
    std::vector<std::uint16_t> Ports() const;

    // Requests received so far (thread-safe copy).
    std::vector<SimRequest> Requests() const;

    // The servers a master has learned from heartbeats so far, "a.b.c.d:port".
    std::vector<std::string> Learned(std::size_t server) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tarvik::sim
