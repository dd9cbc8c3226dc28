/*
 * Opens m_socket on construction and shows a message box about ICMP when that fails.
 */
#include "query/qping.h"

#include "platform/user_interface.h"

#include <utility>

namespace tarvik {

namespace {

QPing::Opener& CurrentOpener()
{
    // Holds no function until SetOpenerForTesting stores one; until then the constructor calls
    // m_socket.Open.
    static QPing::Opener opener;
    return opener;
}

} // namespace

QPing::Opener QPing::SetOpenerForTesting(Opener opener)
{
    return std::exchange(CurrentOpener(), std::move(opener));
}

QPing::QPing()
{
    int err = 0;
    const bool opened = CurrentOpener() ? CurrentOpener()(m_socket, err) : m_socket.Open(err);
    if (!opened)
        UI().MessageBox("Unable to locate ICMP.DLL!", "Ping", MB_OK | MB_ICONERROR);
}

} // namespace tarvik
