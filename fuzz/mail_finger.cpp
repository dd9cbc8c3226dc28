// Replies of the SMTP server (the reply code the mailer acts on) and of the
// finger server (the news text shown to the user).

#include "net/finger_client.h"
#include "net/smtp_client.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);

    const std::size_t last = LastLineOfCompleteReply(reply);
    const int code = SmtpReplyCode(reply);
    FUZZ_CHECK(code >= -1 && code <= 999);
    if (code >= 0) {
        FUZZ_CHECK(last != std::string::npos && last + 3 <= reply.size());
        FUZZ_CHECK(reply.compare(last, 3, std::to_string(code + 1000).substr(1)) == 0);
    }
    if (last != std::string::npos)
        FUZZ_CHECK(last < reply.size() && (last == 0 || reply[last - 1] == '\n'));

    if (size <= FingerClient::kMaxReply) {
        FingerClient finger;
        finger.m_strReply = reply;
        const std::string plan = finger.PlanText();
        FUZZ_CHECK(plan.size() <= reply.size());
        FUZZ_CHECK(reply.compare(reply.size() - plan.size(), plan.size(), plan) == 0);
    }
    return 0;
}
