// tarvik-cli mail --host HOST[:PORT] --from ADDR [--to ADDR]... --subject TEXT < BODY

#include "cli/cli_command.h"
#include "net/smtp_client.h"

#include <cstdio>

namespace tarvik::cli {

namespace {

// Sends the text on stdin as one e-mail. Mail reads its options as pairs of name and value,
// collects the whole body in memory and passes everything to SmtpClient in one call. The options
// are checked before stdin is read, so a wrong command line fails without waiting for input.
const char* const kUsage = "mail --host HOST[:PORT] --from ADDR [--to ADDR]... --subject TEXT < BODY";
constexpr std::size_t kMaxBody = 16u << 20;

int Mail(const Args& args)
{
    if (WantsHelp(args))
        return PrintUsage("mail");
    std::string host, from, subject;
    // Kept apart from the values, so that an empty subject still counts as given.
    bool hasHost = false, hasFrom = false, hasSubject = false;
    std::vector<std::string> to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--host" && a != "--from" && a != "--to" && a != "--subject")
            return UsageError("mail", "unexpected argument " + a);
        if (i + 1 >= args.size())
            return UsageError("mail", a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--host") {
            host = v;
            hasHost = true;
        } else if (a == "--from") {
            from = v;
            hasFrom = true;
        } else if (a == "--subject") {
            subject = v;
            hasSubject = true;
        } else {
            to.push_back(v);
        }
    }
    if (!hasHost || !hasFrom || !hasSubject)
        return UsageError("mail", "--host, --from and --subject are required");

    std::string body;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // Tested before the append, so body never grows past the limit: 16777216 bytes pass, one
        // more ends the run with nothing sent.
        if (body.size() + n > kMaxBody)
            return Failure("the message body is larger than 16 MiB");
        body.append(buffer, n);
    }

    SmtpClient smtp;
    return smtp.SendMail(host, subject, from, body, to) == 1 ? 0 : 1;
}

CliCommand reg("mail", kUsage, "Send stdin as e-mail through an SMTP server", Mail);

} // namespace
} // namespace tarvik::cli
