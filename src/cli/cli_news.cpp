// tarvik-cli news --host HOST[:PORT] --account NAME

#include "cli/cli_command.h"
#include "net/finger_client.h"

#include <cstdio>

namespace tarvik::cli {

namespace {

// Fetches a news text by finger and copies it to stdout. News collects host and account, both
// required, and FetchNews does the network exchange. The text is printed only after the fetch has
// succeeded, so a failure leaves stdout empty.
const char* const kUsage = "news --host HOST[:PORT] --account NAME";

int News(const Args& args)
{
    if (WantsHelp(args))
        return PrintUsage("news");
    std::string host, account;
    bool hasHost = false, hasAccount = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--host" && a != "--account")
            return UsageError("news", "unexpected argument " + a);
        if (i + 1 >= args.size())
            return UsageError("news", a + " needs a value");
        (a == "--host" ? host : account) = args[++i];
        (a == "--host" ? hasHost : hasAccount) = true;
    }
    if (!hasHost || !hasAccount)
        return UsageError("news", "--host and --account are required");

    std::string news;
    if (!FetchNews(account, host, news)) {
        // Printed directly, since Failure would put "tarvik-cli: " in front of the text.
        std::fprintf(stderr, "Master, I failed to retrieve Tarvik News for you.\n");
        return 1;
    }
    std::fwrite(news.data(), 1, news.size(), stdout);
    // Completes an unfinished last line. The empty test must come first, because back() is
    // undefined on an empty string.
    if (!news.empty() && news.back() != '\n')
        std::fputc('\n', stdout);
    return 0;
}

CliCommand reg("news", kUsage, "Print the daily news fetched with finger", News);

} // namespace
} // namespace tarvik::cli
