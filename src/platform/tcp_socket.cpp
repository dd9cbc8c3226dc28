/*
 * Makes a TCP connection and moves bytes over it, using poll to bound the waits. Connect resolves
 * the host with LookupAddress and creates the socket if there is none; Send and Receive alternate
 * between WaitFor and a non-blocking transfer. Failures are stored by Fail for LastError to
 * return. One object owns the descriptor in m_fd, and -1 stands for none.
 */
#include "platform/tcp_socket.h"

#include <cstdlib>

#include "platform/name_lookup.h"
#include "platform/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace tarvik {

bool SplitServiceAddress(const std::string& text, std::string& host, int& port)
{
    // "host:8080" splits into "host" and 8080. Without a colon, npos as the length makes substr
    // return the whole text, and port keeps the caller's value.
    const auto colon = text.rfind(':');
    host = text.substr(0, colon);
    if (colon == std::string::npos)
        return true;
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    const long p = std::strtol(digits.c_str(), &end, 10);
    port = int(p);
    // The end check rejects "80x". The range is tested on the long, before narrowing could hide an
    // overflow; port has been overwritten even when this returns false.
    return !digits.empty() && *end == '\0' && p > 0 && p < 65536;
}

TcpSocket::~TcpSocket()
{
    Close();
}

// Leaving -1 in other keeps its destructor from closing the descriptor that has moved here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error)
{ }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    // Without this test, a self-move would close the connection it is meant to keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

// Returns false so that a failing method can record its error and return in one statement.
bool TcpSocket::Fail(int wsaError)
{
    m_error = wsaError;
    return false;
}

bool TcpSocket::Create()
{
    // A connection that is still open is dropped first, so its descriptor does not leak.
    Close();
    m_error = 0;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return Fail(WsaFromErrno(errno));
    return true;
}

void TcpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TcpSocket::WaitFor(short events, int timeoutMs)
{
    pollfd p{m_fd, events, 0};
    for (;;) {
        // poll takes a negative time-out as "wait for ever"; here it becomes 0, an immediate
        // check.
        const int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        // poll also reports errors and hang-ups that were not asked for, so true means the next
        // socket call will not block, not that it will succeed.
        if (n > 0)
            return true;
        if (n == 0)
            return Fail(WSAETIMEDOUT);
        if (errno != EINTR)
            return Fail(WsaFromErrno(errno));
    }
}

bool TcpSocket::Connect(const std::string& host, unsigned short port, int timeoutMs)
{
    if (m_fd < 0 && !Create())
        return false;
    std::string dotted;
    int lookupError = 0;
    if (!LookupAddress(host, dotted, lookupError))
        return Fail(lookupError);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, dotted.c_str(), &addr.sin_addr) != 1)
        return Fail(WSAEINVAL);

    // Non-blocking only for the connect, so the wait can be bounded; the
    // socket is blocking again afterwards and every later wait uses poll.
    const int flags = ::fcntl(m_fd, F_GETFL, 0);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (rc != 0 && errno != EINPROGRESS) {
        // Saved because the fcntl call that restores the flags may change errno.
        const int err = errno;
        ::fcntl(m_fd, F_SETFL, flags);
        return Fail(WsaFromErrno(err));
    }
    if (rc != 0) {
        if (!WaitFor(POLLOUT, timeoutMs)) {
            ::fcntl(m_fd, F_SETFL, flags);
            return false;
        }
        // Writability says just that the attempt has ended. SO_ERROR holds the outcome: a refused
        // connection gives ECONNREFUSED here, reported as 10061.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            ::fcntl(m_fd, F_SETFL, flags);
            return Fail(WsaFromErrno(soError));
        }
    }
    ::fcntl(m_fd, F_SETFL, flags);
    m_error = 0;
    return true;
}

bool TcpSocket::Send(std::string_view data, int timeoutMs)
{
    if (m_fd < 0)
        return Fail(WSAENOTCONN);
    while (!data.empty()) {
        if (!WaitFor(POLLOUT, timeoutMs))
            return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process. MSG_DONTWAIT stops a large block from waiting inside send, beyond the reach
        // of timeoutMs.
        const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Fail(WsaFromErrno(errno));
        }
        // send may take a part: if 600 of 1000 bytes go out, the loop waits again and sends the
        // remaining 400.
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

long TcpSocket::Receive(char* buffer, std::size_t size, int timeoutMs)
{
    if (m_fd < 0) {
        Fail(WSAENOTCONN);
        return -1;
    }
    for (;;) {
        if (!WaitFor(POLLIN, timeoutMs))
            return -1;
        const ssize_t n = ::recv(m_fd, buffer, size, MSG_DONTWAIT);
        if (n >= 0)
            return long(n);
        // Readiness can be gone by the time recv runs, so EAGAIN leads back to the wait and is not
        // an error.
        if (errno == EINTR || errno == EAGAIN)
            continue;
        Fail(WsaFromErrno(errno));
        return -1;
    }
}

} // namespace tarvik
