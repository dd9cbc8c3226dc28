#pragma once
// SmtpClient: delivers one message to a list of recipients through the
// user's SMTP server, telling the user the outcome in message boxes.

#include "net/network_job.h"
#include "platform/tcp_socket.h"

#include <atomic>
#include <string>
#include <vector>

namespace tarvik {

// The start of the last line of a complete reply, or npos while more lines
// are to come. A reply's last line has a space (or nothing) after its code.
std::size_t LastLineOfCompleteReply(const std::string& reply);
// The three-digit code of a complete reply's last line; -1 while the reply
// is incomplete or when that line does not start with three digits.
int SmtpReplyCode(const std::string& reply);

class SmtpClient : public NetworkJob {
public:
    SmtpClient();

    // host may carry ":port" (default m_nPort, 25). Returns 1 only when the
    // server accepted the message; every refused step ends the dialogue with
    // a message box quoting the server's reply.
    int SendMail(std::string host, std::string subject, std::string sender, std::string body,
                 std::vector<std::string> recipients);

    // Asks a SendMail running on another thread to stop at its next step:
    // nothing more is sent and the connection is closed, so a message cut
    // short is never delivered, and no further message box is shown.
    void Cancel() { m_bCancelled = true; }
    bool Cancelled() const { return m_bCancelled; }

    // The body as it goes on the wire: CR LF line ends and dot-stuffed lines,
    // so no line of the body can end the message early.
    static std::string WireBody(const std::string& body);
    // The Date header's value in the Internet message format, local time.
    static std::string DateValue();

    int m_nLastError = 0;
    TcpSocket m_socket;
    int m_nPort = 25;
    int m_nTimeoutMs = 30000; // every connect, send and receive
    std::string m_strHelo;
    std::string m_strRcpt;
    std::string m_strMail;
    std::string m_strData = "DATA\r\n";
    std::string m_strQuit = "QUIT\r\n";
    std::string m_strEndData = "\r\n.\r\n";
    // The last reply read from the server.
    std::string m_strReply;

private:
    // True (with the connection closed) once Cancel was called.
    bool StopIfCancelled();
    std::atomic<bool> m_bCancelled{false};

    bool Send(const std::string& text);
    // Reads one whole reply (all its lines); false on a socket failure.
    bool ReadReply();
    // The reply carries one of the codes (each 3 digits).
    bool ReplyIs(std::initializer_list<int> codes) const;
    int Refused(const std::string& step);
};

} // namespace tarvik
