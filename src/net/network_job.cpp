/*
 * Turns WinSock error numbers into texts and passes a job's progress on to the main window. The
 * progress methods look the main window up anew at each call and do nothing when there is none, so
 * a job takes the same path with or without a GUI. Both ErrorText overloads search one constant
 * table through TableText and compose "error <code>" on a miss. ReportError builds its log line on
 * the first overload and then clears the status display.
 */
#include "net/network_job.h"

#include <thread>

#include <chrono>

#include "platform/main_frame_link.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace tarvik {

namespace {

struct ErrorEntry {
    unsigned code;
    const char* text;
};

// The wording is the program's own and users quote it in bug reports; keep it
// byte for byte, spelling included.
constexpr ErrorEntry kErrorTexts[] = {
    {10004, "Blocking call cancelled"},
    {10022, "app version not supported by DLL"},
    {10024, "no file descriptors available"},
    {10035, "socket marked as non-blocking and SO_LINGER set not 0"},
    {10036, "Blocking operation in progress"},
    {10038, "descriptor is not a socket"},
    {10041, "protocol wrong type for this socket"},
    {10043, "specified protocol not supported"},
    {10044, "socket type not supported for address family"},
    {10047, "address family not supported"},
    {10048, "address already in use"},
    {10049, "address not available"},
    {10050, "Network subsystem failed"},
    {10053, "connection aborted"},
    {10054, "connection reset"},
    {10055, "no buffer space available"},
    {10057, "not connected"},
    {10060, "connection timed out"},
    {10061, "connection refused"},
    {10064, "host down"},
    {10065, "host unreachable"},
    {10091, "WinSock not present or not responding"},
    {10092, "version of WinSock not supported"},
    {10093, "WSA Startup not initialized"},
    {11001, "Authoritive: Host not found"},
    {11002, "Non-authoritive: host not found or server failure"},
    {11003, "Non-recoverable: refused or not implemented"},
    {11004, "Valid name, no data record for type"},
};

// Searches the table from the top and gives nullptr on a miss, which leaves the fallback text to
// each ErrorText overload. A hit points at a string literal, so it stays valid for the whole run.
const char* TableText(unsigned code)
{
    for (const auto& e : kErrorTexts)
        if (e.code == code)
            return e.text;
    return nullptr;
}

} // namespace

void NetworkJob::ShowStatus(std::string text)
{
    if (auto* f = tarvik::MainFrame())
        f->ShowStatus(text);
}

void NetworkJob::ClearStatus()
{
    if (auto* f = tarvik::MainFrame())
        f->ClearStatus();
}

void NetworkJob::SetStepCount(unsigned steps)
{
    if (auto* f = tarvik::MainFrame())
        f->SetStepCount(steps);
}

void NetworkJob::ShowFinalStep()
{
    if (auto* f = tarvik::MainFrame())
        f->SetProgressPos(m_nFinalStep);
}

void NetworkJob::EndRefresh()
{
    if (auto* f = tarvik::MainFrame())
        f->EndRefresh();
}

MainFrameLink* NetworkJob::MainFrame() const
{
    // The namespace has to be spelled out: inside the class the plain name finds this member
    // first, and the call would recurse without end.
    return tarvik::MainFrame();
}

ClanDocument* NetworkJob::ActiveDocument() const
{
    auto* f = tarvik::MainFrame();
    return f ? f->ActiveDocument() : nullptr;
}

const char* NetworkJob::ErrorText(unsigned code)
{
    if (const char* text = TableText(code))
        return text;
    // Per thread, because workers (news, Hexen II list, refresh) report
    // errors at the same time as the GUI thread.
    thread_local char unknown[32];
    // With a 32-bit unsigned the longest result, "error 4294967295", takes 16 characters and the
    // terminator, so it fits uncut.
    std::snprintf(unknown, sizeof unknown, "error %u", code);
    return unknown;
}

char* NetworkJob::ErrorText(unsigned code, char* buffer, std::size_t size)
{
    // There is no room even for a terminator here, so nothing is written.
    if (!buffer || size == 0)
        return buffer;
    if (const char* text = TableText(code))
        std::snprintf(buffer, size, "%s", text);
    else
        std::snprintf(buffer, size, "error %u", code);
    return buffer;
}

std::string NetworkJob::ReportError(const char* tag, int code)
{
    std::string line;
    // A negative code wraps in the cast to unsigned: -1 is reported as "error 4294967295".
    if (tag) {
        line = std::string(tag) + ": " + ErrorText(static_cast<unsigned>(code));
        std::cerr << line << std::endl;
    }
    ClearStatus();
    return line;
}

void Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace tarvik
