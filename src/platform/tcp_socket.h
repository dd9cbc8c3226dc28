#pragma once
// A blocking TCP client connection with time-outs on connect, send and
// receive. Errors are kept as WinSock numbers (socket_error.h) so callers can
// report them with the program's error texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// Splits a service address "host[:port]" at its last colon. host gets the
// part before it; port is set only when one is given. False when the port
// is not a number in 1..65535.
bool SplitServiceAddress(const std::string& text, std::string& host, int& port);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // Creates the IPv4 stream socket (any local port).
    bool Create();
    // Connects to host (a name or a dotted address) on port, waiting at most
    // timeoutMs. Creates the socket first when Create was not called.
    bool Connect(const std::string& host, unsigned short port, int timeoutMs);
    // Sends all of data; each wait for room is bounded by timeoutMs.
    bool Send(std::string_view data, int timeoutMs);
    // Waits at most timeoutMs for data and reads up to size bytes. Returns the
    // count, 0 when the peer closed the connection, -1 on error or time-out
    // (LastError tells which).
    long Receive(char* buffer, std::size_t size, int timeoutMs);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // WinSock number of the last failure (0 when none).
    int LastError() const { return m_error; }

private:
    bool WaitFor(short events, int timeoutMs);
    bool Fail(int wsaError);

    int m_fd = -1;
    int m_error = 0;
};

} // namespace tarvik
