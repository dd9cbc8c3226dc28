// tarvik-cli html members|wars|links

#include "cli/cli_command.h"
#include "cli/record_json.h"

namespace tarvik::cli {

namespace {

// Writes one of three HTML pages from a clan file. Html checks the page name before it loads the
// clan, so a misspelt page costs no file access, and the document's own page writers produce the
// output.
int Html(const Args& args)
{
    if (args.size() != 3)
        return UsageError("html", "expected members|wars|links FILE.cla OUT.html");
    const std::string& page = args[0];
    if (page != "members" && page != "wars" && page != "links")
        return UsageError("html", "unknown page " + page + " (members, wars or links)");
    ClanDocument doc;
    std::string reason;
    if (!LoadClanFile(args[1], doc, reason))
        return Failure(reason);
    const bool ok = page == "members" ? doc.WriteMemberPageTo(args[2])
        : page == "wars"              ? doc.WriteWarPageTo(args[2])
                                      : doc.WriteLinkPageTo(args[2]);
    // The writer's result only sets the exit code; no message is printed here.
    return ok ? 0 : 1;
}

CliCommand html("html", "html members|wars|links FILE.cla OUT.html", "Write a clan's HTML page", Html);

} // namespace
} // namespace tarvik::cli
