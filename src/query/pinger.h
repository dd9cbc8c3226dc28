#pragma once
// Pinger holds the system's ICMP echo service for the life of its owner (the
// main list view). When the service is missing it says so once, at creation,
// and the program goes on without it.

#include "platform/icmp_socket.h"

#include <functional>

namespace tarvik {

class Pinger {
public:
    Pinger();
    ~Pinger() = default;
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    bool HasService() const { return m_socket.IsOpen(); }

    // Replaces how the service is opened (tests); returns the previous way.
    using Opener = std::function<bool(IcmpSocket&, int&)>;
    static Opener SetOpenerForTesting(Opener opener);

private:
    IcmpSocket m_socket;
};

} // namespace tarvik
