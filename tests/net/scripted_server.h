#pragma once
// A TCP server on 127.0.0.1 (any free port) that plays a script written as a
// function, one connection after another, on its own thread. Every wait is
// bounded, so a client that misbehaves cannot hang a test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarvik::test {

class ScriptedConnection {
public:
    explicit ScriptedConnection(int fd) : m_fd(fd) { }

    // Reads until the bytes received since the last call hold marker; returns
    // those bytes (empty when the time ran out or the peer closed first).
    std::string ReadUntil(std::string_view marker, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto at = m_pending.find(marker);
            if (at != std::string::npos) {
                std::string out = m_pending.substr(0, at + marker.size());
                m_pending.erase(0, at + marker.size());
                return out;
            }
            if (!ReadSome(deadline))
                return {};
        }
    }
    // Reads until the peer closes (or the time runs out); returns all bytes.
    std::string ReadToEnd(int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (ReadSome(deadline)) { }
        return std::exchange(m_pending, {});
    }
    // True when nothing arrives for ms.
    bool StaysSilent(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }
    void Write(std::string_view data) { ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL); }
    // Everything received so far on this connection.
    const std::string& Received() const { return m_all; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_pending.append(buffer, std::size_t(n));
        m_all.append(buffer, std::size_t(n));
        return true;
    }

    int m_fd;
    std::string m_pending;
    std::string m_all;
};

class ScriptedServer {
public:
    using Script = std::function<void(ScriptedConnection&)>;

    // Plays script for each of up to connections connections.
    explicit ScriptedServer(Script script, int connections = 1) : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, connections] { Run(connections); });
    }
    ~ScriptedServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    unsigned short Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Accepted() const { return m_accepted; }
    // Waits (at most timeoutMs) until count connections have finished.
    std::vector<std::string> WaitForTranscripts(std::size_t count = 1, int timeoutMs = 5000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Transcripts().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Transcripts();
    }
    // The bytes each finished connection received, in order.
    std::vector<std::string> Transcripts() const
    {
        std::lock_guard lock(m_mutex);
        return m_transcripts;
    }

private:
    void Run(int connections)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_stop && m_accepted < connections && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_accepted;
            ScriptedConnection connection(fd);
            m_script(connection);
            {
                std::lock_guard lock(m_mutex);
                m_transcripts.push_back(connection.Received());
            }
            ::close(fd);
        }
    }

    Script m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_transcripts;
    std::thread m_thread;
};

// An HTTP/1.0-style answer that closes the connection after the body.
inline std::string HttpAnswer(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// A server that answers every request with the same text.
inline ScriptedServer::Script Answering(std::string answer)
{
    return [answer](ScriptedConnection& c) {
        c.ReadUntil("\r\n\r\n");
        c.Write(answer);
    };
}

} // namespace tarvik::test
