// tarvik-cli clan show / clan from-json

#include "cli/cli_command.h"
#include "cli/record_json.h"

#include <QJsonDocument>

namespace tarvik::cli {

namespace {

// Turns a clan file into JSON on stdout and JSON back into a clan file, with a ClanDocument as the
// form in between. Both handlers check their arguments, then load, and produce output only after
// the load has succeeded, so an unreadable input leaves the output untouched. The two static
// objects at the end register the handlers.
int ClanShow(const Args& args)
{
    std::string file;
    bool reveal = false;
    for (const auto& a : args) {
        if (a == "--reveal")
            reveal = true;
        else if (!a.empty() && a[0] == '-')
            return UsageError("clan show", "unknown option " + a);
        else if (file.empty())
            file = a;
        else
            return UsageError("clan show", "too many arguments");
    }
    // Also reached when the only file argument is an empty string, because the loop stores it and
    // file stays empty.
    if (file.empty())
        return UsageError("clan show", "no clan file given");
    ClanDocument doc;
    std::string reason;
    if (!LoadClanFile(file, doc, reason))
        return Failure(reason);
    PrintJson(QJsonDocument(ClanToJson(doc, reveal)));
    return 0;
}

int ClanFromJsonCommand(const Args& args)
{
    if (args.size() != 2)
        return UsageError("clan from-json", "expected IN.json OUT.cla");
    QJsonDocument json;
    std::string reason;
    if (!ReadJsonFile(args[0], json, reason))
        return Failure(reason);
    // A JSON array also parses as a document, so the top-level type needs its own check.
    if (!json.isObject())
        return Failure(args[0] + ": not a JSON object");
    ClanDocument doc;
    ClanFromJson(json.object(), doc);
    Archive ar;
    doc.Serialize(ar);
    if (!Archive::WriteFile(args[1], ar.Bytes()))
        return Failure("Unable to open selected file.");
    return 0;
}

CliCommand show("clan show", "clan show FILE.cla [--reveal]", "Print a clan file as JSON", ClanShow);
CliCommand fromJson("clan from-json", "clan from-json IN.json OUT.cla", "Write a clan file from JSON",
                    ClanFromJsonCommand);

} // namespace
} // namespace tarvik::cli
