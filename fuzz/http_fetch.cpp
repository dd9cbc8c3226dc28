// A whole list download against a hostile web server on 127.0.0.1: the
// retriever (libcurl underneath, the credential question, the redirect rule)
// and then the page parsers on whatever page it kept.
//
// Input: the first byte's bit 7 answers the credential question; then up to
// four raw HTTP responses separated by a line "~~~" ("\n~~~\n"), served one
// per connection, each connection closed after its response.

#include "net/http_retriever.h"
#include "net/web_server_list.h"
#include "platform/user_interface.h"

#include "fuzz_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarvik;

namespace {

// Answers connections with the current input's responses, one each.
class Server {
public:
    Server()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        m_port = ntohs(addr.sin_port);
        std::thread([this] { Run(); }).detach(); // lives as long as the fuzzing process
    }
    unsigned short Port() const { return m_port; }
    void Play(std::vector<std::string> responses)
    {
        std::lock_guard lock(m_mutex);
        m_responses = std::move(responses);
        m_next = 0;
    }

private:
    void Run()
    {
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, std::size_t(n));
            }
            std::string answer;
            {
                std::lock_guard lock(m_mutex);
                if (m_next < m_responses.size())
                    answer = m_responses[m_next++];
            }
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int m_listen = -1;
    unsigned short m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_responses;
    std::size_t m_next = 0;
};

class Answering : public ConsoleUserInterface {
public:
    bool answer = false;
    int asked = 0;
    std::optional<Credentials> AskCredentials(const std::string&, const std::string&) override
    {
        ++asked;
        if (!answer)
            return std::nullopt;
        return Credentials{"clan", "secret"};
    }
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cout.setstate(std::ios::failbit); // the retriever's diagnostics
    // Only 127.0.0.1 is reached directly; any other host a redirect names goes
    // to a proxy on a closed loopback port and fails there, without a lookup.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::unsetenv("NO_PROXY");
    ::unsetenv("all_proxy");
    ::unsetenv("ALL_PROXY");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    static Answering ui;
    if (size < 1 || size > 64 * 1024)
        return -1;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> responses;
    for (std::size_t pos = 1; responses.size() < 4;) {
        const std::size_t sep = bytes.find("\n~~~\n", pos);
        responses.push_back(bytes.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
        if (sep == std::string::npos)
            break;
        pos = sep + 5;
    }
    server.Play(responses);
    ui.answer = (data[0] & 0x80) != 0;
    ui.asked = 0;
    SetUserInterface(&ui);

    HttpRetriever r;
    r.m_nConnectTimeoutSec = 2;
    r.m_nStallTimeoutSec = 1;
    r.m_nTotalTimeoutSec = 4;
    r.m_nMaxPage = 64 * 1024;
    const int result = r.Retrieve("http://127.0.0.1:" + std::to_string(server.Port()) + "/list.html");
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "result %d, status %ld, page %zu bytes, asked %d\n", result, r.m_nStatus,
                     r.m_strPage.size(), ui.asked);
    FUZZ_CHECK(result >= 0 && result <= 2);
    FUZZ_CHECK(r.m_strPage.size() <= r.m_nMaxPage);
    FUZZ_CHECK(ui.asked <= 1);

    WebServerList list;
    list.m_strPage = r.m_strPage;
    list.ParseTableRows();
    list.SplitIntoLines();
    WebServerList::NameValues(list.m_strPage);
    WebServerList::AddressValues(list.m_strPage);
    SetUserInterface(nullptr);
    return 0;
}
