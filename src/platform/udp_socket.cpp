/*
 * Exchanges datagrams over non-blocking connected UDP sockets and waits on many of them at once
 * with epoll. The caller registers a socket's descriptor with a token, gets the tokens of ready
 * sockets from Wait, and then calls Receive on those. The set is level-triggered, so a socket with
 * datagrams left unread is reported again by the next Wait. ReadinessWait does not own the
 * descriptors; m_fds and m_position must change together, as each locates entries in the other.
 */
#include "platform/udp_socket.h"

#include "platform/socket_error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik {

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    // A self-move must not reach Close, which would end the socket being kept.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool UdpSocket::Open(std::uint32_t address, std::uint16_t port, const char*& failedStep, int& sysError)
{
    Close();
    // SOCK_NONBLOCK is what makes Receive return WSAEWOULDBLOCK on an empty socket instead of
    // stalling the thread.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failedStep = "socket";
        sysError = errno;
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        failedStep = "bind";
        // errno is read before close, which may overwrite it.
        sysError = errno;
        ::close(fd);
        return false;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    // address is already in network byte order and is stored as it is; port is in host order and
    // needs htons.
    remote.sin_addr.s_addr = address;
    remote.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        failedStep = "connect";
        sysError = errno;
        ::close(fd);
        return false;
    }
    // The descriptor is stored after the last step has succeeded, so a failed Open leaves the
    // object closed.
    m_fd = fd;
    return true;
}

void UdpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int UdpSocket::Send(const void* data, std::size_t length, int& sysError)
{
    for (;;) {
        // A datagram is sent whole or not at all, so there is no partial count to handle as in a
        // stream.
        if (::send(m_fd, data, length, MSG_NOSIGNAL) >= 0)
            return WSA_OK;
        if (errno == EINTR)
            continue;
        sysError = errno;
        return WsaFromErrno(errno);
    }
}

int UdpSocket::Receive(void* buffer, std::size_t capacity, std::size_t& length, int& sysError)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
        // An empty datagram is valid in UDP: 0 means success with length 0, not a closed
        // connection.
        if (n >= 0) {
            length = static_cast<std::size_t>(n);
            return WSA_OK;
        }
        if (errno == EINTR)
            continue;
        sysError = errno;
        // A connected datagram socket learns of an ICMP "port unreachable"
        // as ECONNREFUSED; WinSock called the same event connection aborted.
        if (errno == ECONNREFUSED)
            return WSAECONNABORTED;
        return WsaFromErrno(errno);
    }
}

// Closes the epoll descriptor alone; the watched sockets remain their owners' concern.
ReadinessWait::~ReadinessWait()
{
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool ReadinessWait::Watch(int fd, std::size_t token, bool known)
{
    if (m_epoll < 0) {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0)
            return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN; // errors and hang-ups are always reported
    // The kernel hands this value back with the event, so Wait needs no search from descriptor to
    // token.
    ev.data.u64 = token;
    // A descriptor closed without Remove left the set on its own; its number
    // may now name a new socket, which is added afresh.
    if (known && ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev) == 0)
        return true;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) == 0 || errno == EEXIST;
}

void ReadinessWait::Add(int fd, std::size_t token)
{
    if (fd < 0)
        return;
    // The table is indexed by descriptor: adding 7 to an empty table grows it to 8 entries, the
    // new ones 0 for absent.
    if (static_cast<std::size_t>(fd) >= m_position.size())
        m_position.resize(static_cast<std::size_t>(fd) + 1, 0);
    const bool known = m_position[fd] != 0;
    // A known descriptor already has its place in m_fds and just gets the new token. One that
    // epoll refused is not recorded, so Size does not count it.
    if (!Watch(fd, token, known) || known)
        return;
    m_fds.push_back(fd);
    // After push_back the size equals the index plus 1; the first entry gets 1, which keeps 0 free
    // to mean absent.
    m_position[fd] = m_fds.size();
}

void ReadinessWait::Remove(int fd)
{
    if (fd < 0 || static_cast<std::size_t>(fd) >= m_position.size() || m_position[fd] == 0)
        return;
    if (m_epoll >= 0)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); // fails harmlessly for a closed descriptor
    const std::size_t at = m_position[fd] - 1;
    const std::size_t last = m_fds.size() - 1;
    // The last entry fills the gap so nothing has to shift. Removing 5 from {5, 8, 9} moves 9 to
    // index 0, sets its position to 1 and leaves {9, 8}.
    if (at != last) {
        m_fds[at] = m_fds[last];
        m_position[m_fds[at]] = at + 1;
    }
    m_fds.pop_back();
    m_position[fd] = 0;
}

// Empties the set but keeps the epoll descriptor and the position table for further use.
void ReadinessWait::Clear()
{
    for (const int fd : m_fds) {
        m_position[fd] = 0;
        if (m_epoll >= 0)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    }
    m_fds.clear();
}

int ReadinessWait::Wait(int timeoutMs, std::vector<std::size_t>& ready, int& sysError)
{
    ready.clear();
    // The injected error is used up here, so the Wait after it works normally.
    if (m_failNext != 0) {
        sysError = m_failNext;
        m_failNext = 0;
        return -1;
    }
    // Waiting before anything was added is allowed; the empty epoll set then simply lasts until
    // the time-out.
    if (m_epoll < 0) {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) {
            sysError = errno;
            return -1;
        }
    }
    // epoll_wait rejects a capacity of 0, hence at least 1. One slot per descriptor lets a single
    // call report all that are ready.
    m_events.resize(std::max<std::size_t>(m_fds.size(), 1));
    int n;
    do {
        n = ::epoll_wait(m_epoll, m_events.data(), static_cast<int>(m_events.size()), timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        sysError = errno;
        return -1;
    }
    for (int i = 0; i < n; ++i)
        ready.push_back(static_cast<std::size_t>(m_events[std::size_t(i)].data.u64));
    return n;
}

// With a soft limit of 1024 and a hard limit of 4096 this returns 4096, or 1024 if raising fails.
// -1 stands both for an unreadable limit and for no limit.
long RaiseOpenFileLimit()
{
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return -1;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            lim = raised;
    }
    return lim.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(lim.rlim_cur);
}

std::string SystemErrorText(int err)
{
    char buf[256];
    // GNU strerror_r may return a static text rather than filling buf.
    const char* text = ::strerror_r(err, buf, sizeof buf);
    return text ? std::string(text) : std::to_string(err);
}

} // namespace tarvik
