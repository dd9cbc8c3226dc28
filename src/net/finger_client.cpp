/*
 * Fetches a text over the finger protocol and cuts the news out of it. FetchNews splits the host
 * setting into name and port, then runs Query, which resolves, connects, sends one request line
 * and reads until the server closes. Query keeps the answer in m_strReply, and PlanText reads it
 * from there, so it is meaningful only after a Query that returned 1.
 */
#include "net/finger_client.h"

#include "platform/settings_store.h"
#include "platform/tcp_socket.h"
#include "platform/user_interface.h"
#include "query/address_lookup.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tarvik {

namespace {
constexpr const char* kConnectTag = "[Socket.Connect]";
}

FingerClient::FingerClient()
{
    m_nFinalStep = 8;
}

int FingerClient::Query(std::string user, std::string host)
{
    using Clock = std::chrono::steady_clock;
    SetStepCount(8);
    ClearStatus();

    TcpSocket socket;
    if (!socket.Create()) {
        ReportError("[Socket.Create]", socket.LastError());
        return 0;
    }
    ShowStatus("");

    // An empty host skips the lookup and takes the same exit as a name that did not resolve:
    // status cleared, 0 returned, no ReportError.
    const std::string dotted = host.empty() ? std::string(kNoAddress) : HostToAddress(host);
    if (dotted == kNoAddress) {
        ClearStatus();
        return 0;
    }
    ShowStatus("");

    // One deadline covers connect, send and all receives, so a slow step shortens the later ones:
    // with 30000 ms, a connect taking 4000 leaves 26000. The clock starts after the name lookup.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_nTimeoutMs);
    auto msLeft = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    };

    if (!socket.Connect(dotted, static_cast<unsigned short>(m_nPort), msLeft())) {
        ReportError(kConnectTag, socket.LastError());
        return 0;
    }
    ShowStatus("");

    if (!socket.Send("/w " + user + "\r\n", msLeft())) {
        ReportError(kConnectTag, socket.LastError());
        return 0;
    }
    ShowStatus("");

    // The answer may come in several segments; the news ends when the server
    // closes the connection.
    std::string reply;
    char buffer[kMaxReply];
    while (reply.size() < kMaxReply) {
        // Asking only for the remaining room keeps the reply within kMaxReply: with 5000 bytes
        // held, at most 119 more are read.
        const long n = socket.Receive(buffer, kMaxReply - reply.size(), msLeft());
        if (n == 0)
            break;
        if (n < 0) {
            // A server that stops talking without closing still gave us its news.
            if (socket.LastError() == 10060 && !reply.empty())
                break;
            ReportError(kConnectTag, socket.LastError());
            return 0;
        }
        reply.append(buffer, std::size_t(n));
    }
    if (reply.empty()) {
        // Closed without a word: report it as the aborted connection it is.
        ReportError(kConnectTag, 10053);
        return 0;
    }
    ShowStatus("");

    // Stored only on success, so a failed Query leaves the previous reply in place.
    m_strReply = reply;
    socket.Close();
    ShowFinalStep();
    Pause(100);
    ClearStatus();
    return 1;
}

std::string FingerClient::PlanText() const
{
    // The match is case-sensitive and takes the first "Plan:", dropping the account details before
    // it.
    const auto pos = m_strReply.find("Plan:");
    return pos == std::string::npos ? m_strReply : m_strReply.substr(pos);
}

int FetchNews(const std::string& account, const std::string& host, std::string& news)
{
    UI().BeginWaitCursor();
    FingerClient finger;
    std::string name;
    const bool good = SplitServiceAddress(host, name, finger.m_nPort);
    // A host that does not split never reaches Query, and ok becomes 0.
    const int ok = good && finger.Query(account, name);
    if (ok)
        news = finger.PlanText();
    UI().EndWaitCursor();
    return ok;
}

int FetchNews(std::string& news)
{
    return FetchNews(NewsAccount(), NewsHost(), news);
}

std::string NewsHost()
{
    return SettingsStore::GetString("Internet", "NewsHost", "news.tarvik.org");
}

std::string NewsAccount()
{
    return SettingsStore::GetString("Internet", "NewsAccount", "tarviknews");
}

} // namespace tarvik
