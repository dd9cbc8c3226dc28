#include "platform/udp_socket.h"

#include "platform/socket_error.h"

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
        sysError = errno;
        ::close(fd);
        return false;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = address;
    remote.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        failedStep = "connect";
        sysError = errno;
        ::close(fd);
        return false;
    }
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

void ReadinessWait::Add(int fd, std::size_t token)
{
    if (fd < 0)
        return;
    if (static_cast<std::size_t>(fd) >= m_position.size())
        m_position.resize(static_cast<std::size_t>(fd) + 1, 0);
    if (m_position[fd] != 0) {
        m_tokens[m_position[fd] - 1] = token;
        return;
    }
    m_fds.push_back(pollfd{fd, POLLIN, 0});
    m_tokens.push_back(token);
    m_position[fd] = m_fds.size();
}

void ReadinessWait::Remove(int fd)
{
    if (fd < 0 || static_cast<std::size_t>(fd) >= m_position.size() || m_position[fd] == 0)
        return;
    const std::size_t at = m_position[fd] - 1;
    const std::size_t last = m_fds.size() - 1;
    if (at != last) {
        m_fds[at] = m_fds[last];
        m_tokens[at] = m_tokens[last];
        m_position[m_fds[at].fd] = at + 1;
    }
    m_fds.pop_back();
    m_tokens.pop_back();
    m_position[fd] = 0;
}

void ReadinessWait::Clear()
{
    for (const auto& p : m_fds)
        m_position[p.fd] = 0;
    m_fds.clear();
    m_tokens.clear();
}

int ReadinessWait::Wait(int timeoutMs, std::vector<std::size_t>& ready, int& sysError)
{
    ready.clear();
    if (m_failNext != 0) {
        sysError = m_failNext;
        m_failNext = 0;
        return -1;
    }
    int n;
    do {
        n = ::poll(m_fds.data(), m_fds.size(), timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        sysError = errno;
        return -1;
    }
    for (std::size_t i = 0; i < m_fds.size() && ready.size() < static_cast<std::size_t>(n); ++i) {
        if (m_fds[i].revents & (POLLIN | POLLERR | POLLHUP))
            ready.push_back(m_tokens[i]);
    }
    return static_cast<int>(ready.size());
}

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
