/*
 * Opens an ICMP descriptor in up to two tries and owns it until Close; Open first closes an
 * earlier one, so it can be called again.
 */
#include "platform/icmp_socket.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik {

bool IcmpSocket::Open(int& sysError)
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_raw = false;
        return true;
    }
    m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_raw = true;
        return true;
    }
    // This is the raw attempt's error, which has replaced the datagram one.
    sysError = errno;
    return false;
}

void IcmpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace tarvik
