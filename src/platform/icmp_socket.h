#pragma once
// An ICMP echo socket: an unprivileged datagram ICMP socket where the system
// allows one (net.ipv4.ping_group_range), else a raw ICMP socket.

namespace tarvik {

class IcmpSocket {
public:
    IcmpSocket() = default;
    ~IcmpSocket() { Close(); }
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    // False with errno in sysError when neither kind can be opened.
    bool Open(int& sysError);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsRaw() const { return m_raw; }
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_raw = false;
};

} // namespace tarvik
