/*
 * Delivers one mail message to an SMTP host over a blocking socket, with SendMail driving the
 * dialogue from start to end. Each command goes out through Send, ReadReply then collects the
 * whole answer in m_strReply, and ReplyIs compares its code with those the step accepts, so
 * commands and replies stay in lockstep. A wrong code ends in Refused, which quotes the reply to
 * the user; socket failures are logged through ReportError. A cancel is polled around the blocking
 * calls and ends the job without a message. SendMail returns 1 only after the host has accepted
 * the message.
 */
#include "net/smtp_client.h"

#include "platform/tcp_socket.h"
#include "platform/user_interface.h"
#include "query/address_lookup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace tarvik {

namespace {

// Upper bound for one reply, 65536 bytes; without it a host that never ends its reply would make
// m_strReply grow without limit.
constexpr std::size_t kMaxReply = 64 * 1024;

bool HoldsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// The reply without its final line end, for quoting to the user.
std::string Quoted(std::string reply)
{
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.pop_back();
    return reply.empty() ? "(no reply)" : reply;
}

} // namespace

// Gives the start of the line that ends a reply, or npos while more has to be read. A dash after
// the three digits announces another line: in "250-a\r\n250 b\r\n" the first line has it, so the
// search moves to offset 7, finds a blank at offset 10 and returns 7.
std::size_t LastLineOfCompleteReply(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return std::string::npos;
        const std::size_t len = end - start;
        // The length test comes first so that a short line is never indexed past its end; such a
        // line also counts as the last one.
        if (len < 4 || text[start + 3] != '-')
            return start;
        start = end + 1;
    }
    return std::string::npos;
}

// Only the last line's code counts. Incomplete replies and lines that do not begin with three
// digits give -1, which ReplyIs treats as no match, so garbage from the host ends up as a refusal.
int SmtpReplyCode(const std::string& reply)
{
    const std::size_t last = LastLineOfCompleteReply(reply);
    if (last == std::string::npos || reply.size() - last < 3)
        return -1;
    int code = 0;
    for (std::size_t i = last; i < last + 3; ++i) {
        const char c = reply[i];
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

SmtpClient::SmtpClient()
{
    m_nFinalStep = 10;
}

// Leaves m_bCancelled set, so each later check on the way out gives the same answer. Callers
// return at once when this is true, because the socket is closed by then.
bool SmtpClient::StopIfCancelled()
{
    if (!m_bCancelled)
        return false;
    m_socket.Close();
    ClearStatus();
    return true;
}

bool SmtpClient::Send(const std::string& text)
{
    if (StopIfCancelled())
        return false;
    if (m_socket.Send(text, m_nTimeoutMs))
        return true;
    m_nLastError = m_socket.LastError();
    ReportError("[Socket.Send]", m_nLastError);
    ClearStatus();
    return false;
}

bool SmtpClient::ReadReply()
{
    // An old reply left here would already count as complete, and the loop would end without
    // reading anything.
    m_strReply.clear();
    char buffer[5000];
    while (LastLineOfCompleteReply(m_strReply) == std::string::npos) {
        if (StopIfCancelled())
            return false;
        const long n = m_socket.Receive(buffer, sizeof buffer, m_nTimeoutMs);
        // Asked again before n is judged, so that a receive which fails while a cancel is pending
        // ends quietly and is not logged as a socket error.
        if (StopIfCancelled())
            return false;
        if (n <= 0 || m_strReply.size() + std::size_t(n) > kMaxReply) {
            // An orderly close by the host (0) is reported as 10053, "connection aborted", and a
            // reply over the limit as 10055, "no buffer space available"; only a negative result
            // has an error number of its own in the socket.
            m_nLastError = n == 0 ? 10053 : (n < 0 ? m_socket.LastError() : 10055);
            ReportError("[Socket.Receive]", m_nLastError);
            ClearStatus();
            return false;
        }
        m_strReply.append(buffer, std::size_t(n));
    }
    return true;
}

bool SmtpClient::ReplyIs(std::initializer_list<int> codes) const
{
    const int code = SmtpReplyCode(m_strReply);
    if (code < 0)
        return false;
    for (int good : codes)
        if (code == good)
            return true;
    return false;
}

// Always returns 0, so that SendMail can end a refused step in one statement.
int SmtpClient::Refused(const std::string& step)
{
    if (StopIfCancelled())
        return 0;
    const std::string reply = Quoted(m_strReply);
    // Leave politely; the outcome no longer depends on it.
    if (m_socket.Send(m_strQuit, 2000)) {
        char sink[512];
        m_socket.Receive(sink, sizeof sink, 2000);
    }
    m_socket.Close();
    ClearStatus();
    UI().MessageBox("Master, your email host refused " + step + ":\r\n" + reply + "\r\nThe message was not delivered.",
                    "Tarvik", MB_OK | MB_ICONERROR);
    return 0;
}

// Brings every line end, CRLF, lone CR or lone LF, to CRLF and doubles a dot at the start of a
// line. "a\n.b" becomes "a\r\n..b"; the receiving host removes the extra dot. Undoubled, a line
// holding just a dot would end the message early.
std::string SmtpClient::WireBody(const std::string& body)
{
    std::string out;
    out.reserve(body.size() + body.size() / 16 + 4);
    // The first character also starts a line, so a leading dot there is doubled too.
    bool lineStart = true;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (lineStart && c == '.')
            out += '.';
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            lineStart = true;
            continue;
        }
        out += c;
        lineStart = false;
    }
    return out;
}

std::string SmtpClient::DateValue()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Day and month names are fixed English words whatever the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset = local.tm_gmtoff / 60;
    // The sign is printed on its own, so hours and minutes come from the absolute value: an offset
    // of -210 minutes gives 3 and 30, printed as "-0330".
    const long absOffset = std::labs(offset);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
                  kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return text;
}

int SmtpClient::SendMail(std::string host, std::string subject, std::string sender, std::string body,
                         std::vector<std::string> recipients)
{
    SetStepCount(10);

    // host[:port]
    std::string hostName;
    int port = m_nPort;
    const bool portGood = SplitServiceAddress(host, hostName, port);
    m_strHelo = "HELO " + hostName + "\r\n";
    m_strMail = "MAIL FROM:<" + sender + ">\r\n";

    if (host.empty()) {
        UI().MessageBox("Please Enter SMTP hostname in Option page, Thank you.", "Tarvik", MB_OK);
        ClearStatus();
        return 0;
    }
    // A line break would let these texts smuggle their own commands or
    // headers into the dialogue.
    std::string broken;
    if (HoldsLineBreak(sender))
        broken = "sender address";
    else if (HoldsLineBreak(subject))
        broken = "subject";
    else
        for (const auto& r : recipients)
            if (HoldsLineBreak(r))
                broken = "recipient address";
    if (!broken.empty()) {
        UI().MessageBox("Master, the " + broken + " holds a line break; nothing was sent.", "Tarvik",
                        MB_OK | MB_ICONERROR);
        ClearStatus();
        return 0;
    }

    if (!m_socket.Create()) {
        m_nLastError = m_socket.LastError();
        ReportError("[Socket.Create]", m_nLastError);
        return 0;
    }
    ShowStatus("");

    // An empty name skips the lookup and counts as not found. The lookup may take a while, hence
    // the cancel check after it.
    const std::string dotted = hostName.empty() ? std::string(kNoAddress) : HostToAddress(hostName);
    if (StopIfCancelled())
        return 0;
    if (!portGood || dotted == kNoAddress) {
        UI().MessageBox("Fail to Find SMTP server, \r\nPlease make sure you have the correct SMTP host address",
                        "Tarvik", MB_OK);
        ClearStatus();
        return 0;
    }

    const bool connected = m_socket.Connect(dotted, static_cast<unsigned short>(port), m_nTimeoutMs);
    if (StopIfCancelled())
        return 0;
    if (!connected) {
        m_nLastError = m_socket.LastError();
        ReportError("[Socket.Connect]", m_nLastError);
        return 0;
    }
    ShowStatus("");

    // Servers drop clients that talk before the greeting.
    if (!ReadReply())
        return 0;
    if (!ReplyIs({220}))
        return Refused("the connection");

    // ReadReply runs only when the command went out. Both have already reported their failure or
    // handled the cancel, so a bare return is enough here and in the later steps.
    if (!Send(m_strHelo) || !ReadReply())
        return 0;
    if (!ReplyIs({250}))
        return Refused("HELO");
    ShowStatus("");

    if (!Send(m_strMail) || !ReadReply())
        return 0;
    if (!ReplyIs({250}))
        return Refused("the sender <" + sender + ">");
    ShowStatus("");

    std::string to;
    // Starts at 3 for the "To:" in front of the first address.
    std::size_t lineLength = 3;
    for (const auto& recipient : recipients) {
        // Empty entries get neither an RCPT command nor a place in the To header.
        if (recipient.empty())
            continue;
        m_strRcpt = "RCPT TO:<" + recipient + ">\r\n";
        if (!Send(m_strRcpt) || !ReadReply())
            return 0;
        // 251 is accepted as well: the host will forward the mail. One refused recipient stops the
        // message for all, since DATA has not been sent yet.
        if (!ReplyIs({250, 251}))
            return Refused("the recipient <" + recipient + ">");
        // Long lists are folded so no header line grows past the limit.
        if (!to.empty()) {
            to += ",";
            ++lineLength;
            // With two addresses of 40 characters the count is 43 after the first and 44 after the
            // comma; 44 + 40 + 1 is over 76, so the second goes on a new line. The blank added
            // next is what marks that line as a continuation of the header.
            if (lineLength + recipient.size() + 1 > 76) {
                to += "\r\n";
                lineLength = 0;
            }
            to += " ";
            ++lineLength;
        }
        to += recipient;
        lineLength += recipient.size();
    }

    ShowStatus("");
    if (!Send(m_strData) || !ReadReply())
        return 0;
    if (!ReplyIs({354}))
        return Refused("the message (DATA)");
    ShowStatus("");

    const std::string wireBody = WireBody(body);
    // The body keeps its own last line end; the mark only adds what is missing.
    const bool endsWithLineEnd = wireBody.size() >= 2 && wireBody.compare(wireBody.size() - 2, 2, "\r\n") == 0;
    // After the 354 the host stays silent until the end mark, so no reply is read between these
    // parts. The blank line after To closes the headers, which is why it comes last among them.
    // When the body already ends in CRLF the first two characters of the mark are left out; an
    // empty body gets the whole mark.
    if (!Send("Date:" + DateValue() + "\r\n") || !Send("REPLY_TO:" + sender + "\r\n")
        || !Send("From:" + sender + "\r\n") || !Send("Subject:" + subject + "\r\n")
        || !Send("To:" + to + "\r\n\r\n\r\n") || !Send(wireBody)
        || !Send(endsWithLineEnd ? m_strEndData.substr(2) : m_strEndData))
        return 0;

    if (!ReadReply())
        return 0;
    if (!ReplyIs({250}))
        return Refused("the message");
    ShowStatus("");

    // The message is accepted now: a failing QUIT cannot undo that.
    if (m_socket.Send(m_strQuit, m_nTimeoutMs)) {
        char sink[512];
        m_socket.Receive(sink, sizeof sink, m_nTimeoutMs);
    }
    ShowStatus("");

    m_socket.Close();
    // A full run has made 8 ShowStatus calls by now, so this takes the bar from 8 to the end of
    // its range, 10.
    ShowFinalStep();
    Pause(200);
    ClearStatus();
    UI().MessageBox("Master, Messages were delivered to your email host successfully", "Tarvik", MB_OK);
    return 1;
}

} // namespace tarvik
