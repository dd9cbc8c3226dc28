#pragma once
// Connected UDP sockets and the readiness wait of the query engine.
//
// A connected datagram socket needs no address per send, and the host's
// refusal of an earlier datagram (ICMP port unreachable) comes back as a
// receive error. That refusal is reported as WSAECONNABORTED, the code the
// engine reads as "the server is down"; every other error is a WinSock
// number from WsaFromErrno.

#include <sys/epoll.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket() { Close(); }
    UdpSocket(UdpSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates the socket, binds it to any local address and port 0 and
    // connects it to address:port (address in network byte order). On
    // failure returns false, leaves the socket closed and names the step
    // that failed ("socket", "bind" or "connect") with its errno.
    bool Open(std::uint32_t address, std::uint16_t port, const char*& failedStep, int& sysError);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // 0 on success, else a WinSock number; sysError gets the errno.
    int Send(const void* data, std::size_t length, int& sysError);
    // Receives one datagram of at most capacity bytes (a longer one is cut).
    // 0 on success with length set; WSAECONNABORTED when the peer refused an
    // earlier datagram; WSAEWOULDBLOCK when nothing is waiting.
    int Receive(void* buffer, std::size_t capacity, std::size_t& length, int& sysError);

private:
    int m_fd = -1;
};

// A set of descriptors waited on for readability, compact so that adding and
// removing cost O(1). Each descriptor carries a caller's token. A wait costs
// in proportion to the descriptors that are ready, not to all of them
// (epoll), so a job with a thousand servers in flight does not rescan every
// socket for each datagram.
class ReadinessWait {
public:
    ReadinessWait() = default;
    ~ReadinessWait();
    ReadinessWait(const ReadinessWait&) = delete;
    ReadinessWait& operator=(const ReadinessWait&) = delete;

    void Add(int fd, std::size_t token);
    void Remove(int fd);
    std::size_t Size() const { return m_fds.size(); }
    void Clear();

    // Waits up to timeoutMs for readability (an error condition counts as
    // readable, so the following receive reports it). Returns the number of
    // ready descriptors with their tokens in ready, or -1 with errno in
    // sysError.
    int Wait(int timeoutMs, std::vector<std::size_t>& ready, int& sysError);

    // Makes the next Wait fail with err, for tests of the failure path
    // (a real poll failure cannot be provoked from outside).
    void FailNextWait(int err) { m_failNext = err; }

private:
    bool Watch(int fd, std::size_t token, bool known);

    int m_epoll = -1; // made on first use
    std::vector<int> m_fds;
    std::vector<std::size_t> m_position; // fd -> position + 1 (0: absent)
    std::vector<epoll_event> m_events;
    int m_failNext = 0;
};

// Raises the soft limit of open descriptors to the hard limit; returns the
// limit now in force.
long RaiseOpenFileLimit();

// strerror text of errno value err.
std::string SystemErrorText(int err);

} // namespace tarvik
