#pragma once
// MailJob: one SMTP send (SmtpClient::SendMail) on a worker thread, so the
// window stays responsive while the server is talked to. The sender's own
// message boxes tell the outcome, exactly as when it runs on the GUI thread.
// The job keeps itself alive until the worker ends; Cancel stops it at its
// next step without delivering a message cut short.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace tarvik {
class SmtpClient;
}

namespace tarvik::ui {

struct MailRequest {
    std::string host; // "host" or "host:port"
    std::string subject;
    std::string sender;
    std::string body;
    std::vector<std::string> recipients;
};

class MailJob {
public:
    // Starts the send. When it ends, done(result of SendMail: 1 delivered,
    // 0 not) runs on the GUI thread, unless receiver (when given) has been
    // destroyed by then.
    static std::shared_ptr<MailJob> Start(MailRequest request, QObject* receiver = nullptr,
                                          std::function<void(int)> done = {});

    void Cancel();
    bool Finished() const { return m_finished; }
    int Result() const { return m_result; }
    // Waits (handling the GUI thread's events meanwhile) until the job ends
    // or timeoutMs passed; true when it ended.
    bool Wait(int timeoutMs) const;

    ~MailJob();

private:
    MailJob();
    std::unique_ptr<SmtpClient> m_smtp;
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_result{0};
};

} // namespace tarvik::ui
