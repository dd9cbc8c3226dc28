/*
 * Opens an ICMP socket on construction and shows a message box when that fails.
 */
#include "query/pinger.h"

#include "platform/user_interface.h"

#include <utility>

namespace tarvik {

namespace {

Pinger::Opener& CurrentOpener()
{
    // Empty by default, which makes the constructor fall back to the socket's own Open.
    static Pinger::Opener opener;
    return opener;
}

} // namespace

Pinger::Opener Pinger::SetOpenerForTesting(Opener opener)
{
    return std::exchange(CurrentOpener(), std::move(opener));
}

Pinger::Pinger()
{
    int err = 0;
    const bool opened = CurrentOpener() ? CurrentOpener()(m_socket, err) : m_socket.Open(err);
    if (!opened)
        UI().MessageBox("Unable to locate ICMP.DLL!", "Ping", MB_OK | MB_ICONERROR);
}

} // namespace tarvik
